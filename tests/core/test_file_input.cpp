/*
 * Tests the low-level input and output helpers: splitting text into lines, reading numbers and
 * lines from text, trimming, reading and writing little-endian fields at fixed offsets, turning a
 * refusal thrown inside a reader into a result, loading whole files under a size limit, and
 * writing CRLF text. A file's bad content surfaces as FileRefused, a field outside a layout's size
 * as RangeError, and a file-system failure as IoError. read_file reports an unreadable file as a
 * refusal naming it.
 */
#include "file_input.h"

#include "byte_image.h"
#include "file_output.h"
#include "formats/byte_layout.h"
#include "test_support.h"
#include "text_scan.h"

namespace torvan {
namespace {

TEST(SplitLines, AcceptsEveryLineEnd) {
    struct Case { std::string text; std::vector<std::string> lines; };
    // "\n\r" is two line ends with an empty line between; "\r\r\n" is a lone CR then a CRLF,
    // giving one empty line. A final line end adds no empty line, and empty text gives no lines.
    const Case cases[] = {
        {"a\r\nb\r\n", {"a", "b"}}, {"a\nb", {"a", "b"}},    {"a\rb\r", {"a", "b"}},
        {"a\r\n\r\nb", {"a", "", "b"}}, {"", {}},           {"\n", {""}},
        {"a\n\rb", {"a", "", "b"}},  {"x\r\r\ny", {"x", "", "y"}},
    };
    for (const auto& c : cases) EXPECT_EQ(split_lines(c.text), c.lines) << '"' << c.text << '"';
}

TEST(TextReader, NumbersRunAcrossLinesAndCtrlZEndsTheText) {
    // The Ctrl-Z byte ends the text only under at_ctrl_z, so the "99" after it is never read;
    // at_file_end keeps every byte.
    const std::string file = "  1.5\t-2e1\r\n\r\n 7 x\r\nlast\x1A" "99\r\n";
    const auto bytes = Bytes(reinterpret_cast<const uint8_t*>(file.data()), file.size());
    EXPECT_EQ(text_of(bytes, TextEnd::at_file_end), file);
    TextReader in(text_of(bytes, TextEnd::at_ctrl_z));
    EXPECT_EQ(in.number(), 1.5);
    EXPECT_EQ(in.number(), -20.0);
    EXPECT_EQ(in.line(), "");  // the rest of the number's line
    // number() skips line ends and the blank second line to reach the 7.
    EXPECT_EQ(in.number(), 7.0);
    EXPECT_EQ(in.line(), " x");
    // False because the line "last" still remains.
    EXPECT_FALSE(in.only_blanks_left());
    EXPECT_EQ(in.line(), "last");
    EXPECT_TRUE(in.at_end());
    EXPECT_EQ(in.number(), 0.0);  // nothing left reads as 0
    EXPECT_EQ(in.line(), "");

    // A decimal comma is refused, not read as 1 or as 1.5.
    TextReader bad("1.5 1,5");
    EXPECT_EQ(bad.number(), 1.5);
    try {
        bad.number();
        ADD_FAILURE() << "a number with a decimal comma was taken";
    } catch (const FileRefused& e) {
        EXPECT_STREQ(e.what(), "Invalid numeric input: \"1,5\"");
    }
}

TEST(Trim, RemovesBlanksAndControlCharactersOnly) {
    EXPECT_EQ(trim_blanks(" \t\x01 a b \r\n"), "a b");
    EXPECT_EQ(trim_leading_blanks("  a  "), "a  ");
    EXPECT_EQ(trim_trailing_blanks("  a \x1F"), "  a");
    EXPECT_EQ(trim_blanks("\xC3\xA9"), "\xC3\xA9");  // bytes above 127 are text
    EXPECT_EQ(trim_blanks("   "), "");
}

// The fields of a layout read through a ByteView.
TEST(ByteView, ReadsLittleEndianAndRefusesReadsPastTheEnd) {
    test::ByteImage b;
    // The fields pack end to end (2+4+4+8+4 bytes from offset 0), so the image is 22 bytes long.
    b.i16(0, -2).i32(2, 70000).f32(6, 1.5f).f64(10, -0.25).text(18, "RAW2");
    const ByteView f(b.bytes());
    EXPECT_EQ(f.size(), 22u);
    EXPECT_EQ(get(f, Field<int16_t>{0}), -2);
    // The same two bytes read unsigned give 0xFFFE: two's complement, low byte first.
    EXPECT_EQ(get(f, Field<uint16_t>{0}), 0xFFFE);
    EXPECT_EQ(get(f, Field<int32_t>{2}), 70000);
    EXPECT_EQ(get(f, Field<float>{6}), 1.5f);
    EXPECT_EQ(get(f, Field<double>{10}), -0.25);
    EXPECT_EQ(get(f, Field<float>{0}.at(6)), 1.5f);  // a record's field
    EXPECT_EQ(get(f, TextField{18, 4}), "RAW2");
    EXPECT_EQ(f.text(18, 4), "RAW2");
    // A 4-byte field at 19 would need bytes 19 to 22, one past the end. A length of SIZE_MAX,
    // whose end would overflow, is still refused.
    EXPECT_THROW(get(f, Field<int32_t>{19}), FileRefused);
    EXPECT_THROW(get(f, Field<uint8_t>{22}), FileRefused);
    EXPECT_THROW(f.text(20, SIZE_MAX), FileRefused);
    // An empty span at the very end counts as held; one starting past the end does not.
    EXPECT_TRUE(f.has(22, 0));
    EXPECT_FALSE(f.has(23, 0));
}

// A text field is blank-filled after its text and cut at its size; a byte no field sets
// keeps the fill.
TEST(LayoutWriter, TextFieldsAreBlankFilledAndCutAtTheirSize) {
    LayoutWriter w(12, 0);
    w.put(TextField{0, 4}, "RAW2");
    w.put(TextField{4, 4}, "ab");
    w.put(TextField{8, 3}, std::string(200, 'x'));
    const std::vector<uint8_t>& b = w.bytes();
    // "ab" is padded to "ab  " and the 200 x's are cut to 3; byte 11 is set by no field and stays
    // 0.
    EXPECT_EQ(std::string(b.begin(), b.end()), std::string("RAW2ab  xxx\0", 12));
    // a field the file's size does not hold is a fault of the layout, never a longer file
    EXPECT_THROW(w.put(TextField{11, 2}, "ab"), RangeError);
    // A float at 10 needs bytes 10 to 13, beyond the 12 the writer holds.
    EXPECT_THROW(w.put(Field<float>{10}, 1.0f), RangeError);
    EXPECT_THROW(w.put(Field<uint8_t>{SIZE_MAX}, uint8_t{1}), RangeError);
    // The refused puts leave the image at its 12 bytes.
    EXPECT_EQ(w.bytes().size(), 12u);
}

TEST(ReaderAnswer, ARefusalInsideTheReaderBecomesItsAnswer) {
    const std::vector<uint8_t> two{1, 2};
    // Two bytes cannot hold a 4-byte integer, so the get throws inside reader_answer, which
    // returns the refusal's message instead.
    const auto read_i32 = [&] { return reader_answer([&] { return get(ByteView(two), Field<int32_t>{0}); }); };
    const ReadResult<int32_t> r = read_i32();
    ASSERT_FALSE(r);
    EXPECT_EQ(r.refusal(), "Read beyond end of file (offset 0, file of 2 bytes)");
    const ReadResult<int> ok = reader_answer([] { return 7; });
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok.value(), 7);
}

TEST(FileBytes, RefusesMissingAndOversizedFiles) {
    test::TempDir dir;
    EXPECT_THROW(FileBytes::load(dir / "absent.raw"), IoError);
    EXPECT_THROW(FileBytes::load(dir.path()), IoError);  // a folder is not a file
    write_bytes(dir / "big.raw", std::vector<uint8_t>(100, 1));
    // The second argument is a size limit: 100 bytes over a limit of 99 are refused, and a limit
    // equal to the size is accepted.
    EXPECT_THROW(FileBytes::load(dir / "big.raw", 99), IoError);
    EXPECT_EQ(FileBytes::load(dir / "big.raw", 100).size(), 100u);
    // Through read_file a file that cannot be read is a refusal naming it.
    const auto r = read_file(dir / "absent.raw", read_bruker_profile);
    ASSERT_FALSE(r);
    EXPECT_NE(r.refusal().find("absent.raw"), std::string::npos);
}

TEST(TextFileWriter, EndsLinesWithCrLf) {
    test::TempDir dir;
    TextFileWriter w(dir / "out.txt");
    w.line("first");
    w.line("");
    w.line("last");
    w.close();
    const auto bytes = test::file_bytes(dir / "out.txt");
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "first\r\n\r\nlast\r\n");
    // Reading back splits at each CRLF, keeping the empty middle line.
    EXPECT_EQ(read_text_lines(dir / "out.txt"), (std::vector<std::string>{"first", "", "last"}));
    // The writer throws as soon as the file cannot be created.
    EXPECT_THROW(TextFileWriter(dir / "no-such-folder" / "x.txt"), IoError);
}

}  // namespace
}  // namespace torvan
