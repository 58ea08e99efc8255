#include "file_input.h"
#include "test_support.h"

namespace torvan {
namespace {

TEST(SplitLines, AcceptsEveryLineEnd) {
    struct Case { std::string text; std::vector<std::string> lines; };
    const Case cases[] = {
        {"a\r\nb\r\n", {"a", "b"}}, {"a\nb", {"a", "b"}},    {"a\rb\r", {"a", "b"}},
        {"a\r\n\r\nb", {"a", "", "b"}}, {"", {}},           {"\n", {""}},
        {"a\n\rb", {"a", "", "b"}},  {"x\r\r\ny", {"x", "", "y"}},
    };
    for (const auto& c : cases) EXPECT_EQ(split_lines(c.text), c.lines) << '"' << c.text << '"';
}

TEST(ByteFile, ReadsLittleEndianAndFailsCleanlyPastTheEnd) {
    std::vector<uint8_t> b;
    put_i16(b, -2);
    put_i32(b, 70000);
    put_f32(b, 1.5f);
    put_f64(b, -0.25);
    put_text(b, "RAW2");
    const ByteFile f(b);
    EXPECT_EQ(f.size(), 22u);
    EXPECT_EQ(f.i16(0), -2);
    EXPECT_EQ(f.u16(0), 0xFFFE);
    EXPECT_EQ(f.i32(2), 70000);
    EXPECT_EQ(f.f32(6), 1.5f);
    EXPECT_EQ(f.f64(10), -0.25);
    EXPECT_EQ(f.text(18, 4), "RAW2");
    EXPECT_THROW(f.i32(19), IoError);
    EXPECT_THROW(f.u8(22), IoError);
    EXPECT_THROW(f.text(20, SIZE_MAX), IoError);
    EXPECT_TRUE(f.has(22, 0));
    EXPECT_FALSE(f.has(23, 0));
}

TEST(ByteFile, RefusesMissingAndOversizedFiles) {
    test::TempDir dir;
    EXPECT_THROW(ByteFile::load(dir / "absent.raw"), IoError);
    EXPECT_THROW(ByteFile::load(dir.path()), IoError);  // a folder is not a file
    write_bytes(dir / "big.raw", std::vector<uint8_t>(100, 1));
    EXPECT_THROW(ByteFile::load(dir / "big.raw", 99), IoError);
    EXPECT_EQ(ByteFile::load(dir / "big.raw", 100).size(), 100u);
}

TEST(TextFileWriter, EndsLinesWithCrLf) {
    test::TempDir dir;
    TextFileWriter w(dir / "out.txt");
    w.line("first");
    w.line("");
    w.line("last");
    w.close();
    const auto bytes = ByteFile::load(dir / "out.txt").bytes();
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "first\r\n\r\nlast\r\n");
    EXPECT_EQ(read_text_lines(dir / "out.txt"), (std::vector<std::string>{"first", "", "last"}));
    EXPECT_THROW(TextFileWriter(dir / "no-such-folder" / "x.txt"), IoError);
}

}  // namespace
}  // namespace torvan
