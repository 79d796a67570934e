// The port a ghost's qev_config.txt names.
#include "qev_http_helper/port_config.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>

#include "support/temporary_folder.h"

namespace tavra::qev {
namespace {

// One config line and what portFromLine should give: a port, 8000 when the key is right but the
// number unusable, or nothing when it is no port line.
struct LineCase {
    std::string line;
    std::optional<int> port;
};

// The cases put usable ports at 1024 to 65535, with 9801 and 9821 also giving 8000; leading zeros
// read as decimal and numbers beyond any integer give 8000, whereas a sign, an inner space,
// trailing letters, a wrongly cased key or a space before the comma mean no port line.
TEST(QevPortConfig, ALineSetsItsPortOrTheDefault) {
    const LineCase cases[] = {
        {"localhost_number,9000", 9000},
        {"localhost_number, 9000", 9000},
        {"localhost_number,\t12345 ", 12345},
        {"localhost_number,\v\f4000\f", 4000},
        {"localhost_number,0009000", 9000},
        {"localhost_number,65535", 65535},
        {"localhost_number,1024", 1024},
        {"localhost_number,65536", 8000},
        {"localhost_number,1023", 8000},
        {"localhost_number,80", 8000},
        {"localhost_number,9801", 8000},
        {"localhost_number,9821", 8000},
        {"localhost_number,0", 8000},
        {"localhost_number,123456789012345678901234567890", 8000},
        {"localhost_number,9223372036854775807", 8000},
        {"localhost_number,9223372036854775808", 8000},
        {"Localhost_number,9000", std::nullopt},
        {"localhost_number:9000", std::nullopt},
        {"localhost_number,", std::nullopt},
        {"localhost_number, ", std::nullopt},
        {"localhost_number,-9000", std::nullopt},
        {"localhost_number,+9000", std::nullopt},
        {"localhost_number,9000x", std::nullopt},
        {"localhost_number,90 00", std::nullopt},
        {"localhost_number ,9000", std::nullopt},
        {"xlocalhost_number,9000", std::nullopt},
        {"", std::nullopt},
    };
    for (const LineCase& c : cases) EXPECT_EQ(portFromLine(c.line), c.port) << c.line;
}

// Form feed and vertical tab survive trim, although portFromLine accepts them around the number
// ("\v\f4000\f" gives 4000).
TEST(QevPortConfig, TrimTakesSpacesTabsAndCarriageReturnsFromBothEnds) {
    EXPECT_EQ(trim(" \t\rabc d\r\t "), "abc d");
    EXPECT_EQ(trim(" \t\r"), "");
    EXPECT_EQ(trim("\fa\v"), "\fa\v");
}

// Writes the content to qev_config.txt in a fresh temporary folder and reads it back through
// readPort.
class QevPortFile : public ::testing::Test {
protected:
    int portOf(const std::string& content) {
        std::ofstream(file(), std::ios::binary) << content;
        return readPort(file());
    }
    std::filesystem::path file() const { return folder.path() / "qev_config.txt"; }
    testing::TemporaryFolder folder;
};

// A later port line wins even when it yields the default: 9000 then 80 gives 8000; a wrongly cased
// key is no port line, so 9000 stands.
TEST_F(QevPortFile, TheLastPortLineDecides) {
    EXPECT_EQ(portOf("localhost_number,9000\nlocalhost_number,80\n"), 8000);
    EXPECT_EQ(portOf("localhost_number,9000\nother,1\nlocalhost_number,9100"), 9100);
    EXPECT_EQ(portOf("localhost_number,9000\nLocalhost_number,9100\n"), 9000);
}

TEST_F(QevPortFile, LinesAreTrimmedBeforeTheyAreMatched) {
    EXPECT_EQ(portOf("  \tlocalhost_number,\t9300\r\n"), 9300);
    EXPECT_EQ(portOf("# ports\r\n\r\n localhost_number, 9400 \r\n"), 9400);
}

TEST_F(QevPortFile, WithoutAPortLineOrAFileThePortIsTheDefault) {
    EXPECT_EQ(readPort(file()), 8000);
    EXPECT_EQ(portOf(""), 8000);
    EXPECT_EQ(portOf("localhost_number 9000\nport=9000\n"), 8000);
    EXPECT_EQ(readPort(folder.path()), 8000);
}

// A named pipe and a link to /dev/zero both give the default without the test hanging.
TEST_F(QevPortFile, OnlyARegularFileIsRead) {
    ASSERT_EQ(mkfifo(file().c_str(), 0600), 0);
    EXPECT_EQ(readPort(file()), 8000);
    std::filesystem::remove(file());
    std::filesystem::create_symlink("/dev/zero", file());
    EXPECT_EQ(readPort(file()), 8000);
}

// Lines of 4 MiB still parse: the padded 9500 is found, 4 MiB of digits gives 8000, and a long bad
// last line leaves the earlier 9600.
TEST_F(QevPortFile, AVeryLongLineIsReadWithoutHarm) {
    const std::string spaces(4 << 20, ' ');
    EXPECT_EQ(portOf("localhost_number," + spaces + "9500" + spaces + "\n"), 9500);
    EXPECT_EQ(portOf("localhost_number," + std::string(4 << 20, '7') + "\n"), 8000);
    EXPECT_EQ(portOf("localhost_number,9600\nlocalhost_number," + spaces + "x\n"), 9600);
}

}  // namespace
}  // namespace tavra::qev
