#pragma once
// Writes firmware files for the tests: release files, single-segment files
// and hardware-requirements files, whole or deliberately broken. Every line
// ends with a single line feed unless a test puts a carriage return into it.

#include <optional>
#include <string>
#include <vector>

struct KffSegment {
    std::string beginLine = "[SEGMENT BEGIN]";
    std::string imageType = "MAIN";
    std::string imageVersion = "MAIN 7.3.2";
    std::string thirdValue = "0";
    std::string boards = "QB-200";
    std::string bootLoaders = "BL 2.0";
    std::optional<std::string> byteCount;      // the image's size when not set
    std::vector<std::string> identifierLines;  // whole lines, at most two
    std::string furtherLine = "CHECKSUM = 0000";
    std::string fileBeginLine = "[FILE BEGIN]";
    std::string image = std::string(144, '\x5A');
    std::string endLine = "[FILE END]";
};

class CKffWriter {
public:
    // The header lines of a release file, in order.
    std::vector<std::string> header{"[HEADER BEGIN]", "Release-7.3.1 qb200.kff", "[HEADER END]", "[FILE BEGIN]"};
    std::vector<KffSegment> segments;
    std::optional<std::string> closingLine = std::string("[FILE END]");

    // The bytes of a release file.
    std::string Release() const;
    // The bytes of one segment.
    static std::string Segment(const KffSegment& segment);
    // A hardware-requirements file: the first line, `skipped` (the 91 bytes
    // the reader passes over), the file-type line, the image bytes.
    static std::string HardwareRequirements(const std::string& firstLine, const std::string& skipped,
                                            const std::string& fileTypeLine, const std::string& image);
    // Writes bytes to a file; returns the path.
    static std::string Write(const std::string& path, const std::string& bytes);
};
