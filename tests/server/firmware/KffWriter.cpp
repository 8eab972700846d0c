/*
 * Builds firmware files as byte strings and stores them on disk. Release strings together the
 * header lines, the bytes Segment makes for each entry and the optional closing line, and Write
 * stores such a string unchanged. Contents are not checked, so a test can break any part.
 */
#include "tests/server/firmware/KffWriter.h"

#include <fstream>
#include <stdexcept>

std::string CKffWriter::Segment(const KffSegment& segment)
{
    std::string out;
    auto line = [&out](const std::string& text) { out += text + "\n"; };
    line(segment.beginLine);
    line("IMAGE TYPE = " + segment.imageType);
    line("IMAGE VERSION = " + segment.imageVersion);
    line("RESERVED = " + segment.thirdValue);
    line("BOARDS = " + segment.boards);
    line("BOOTLOADERS = " + segment.bootLoaders);
    line("IMAGE SIZE = " + segment.byteCount.value_or(std::to_string(segment.image.size())));
    for (const std::string& identifier : segment.identifierLines)
        line(identifier);
    line(segment.furtherLine);
    line(segment.fileBeginLine);
    // Added without a line feed, so endLine follows the last image byte directly and the written
    // size stays exact.
    out += segment.image;
    line(segment.endLine);
    return out;
}

std::string CKffWriter::Release() const
{
    std::string out;
    for (const std::string& text : header)
        out += text + "\n";
    for (const KffSegment& segment : segments)
        out += Segment(segment);
    if (closingLine)
        out += *closingLine + "\n";
    return out;
}

std::string CKffWriter::HardwareRequirements(const std::string& firstLine, const std::string& skipped,
                                             const std::string& fileTypeLine, const std::string& image)
{
    return firstLine + "\n" + skipped + fileTypeLine + "\n" + image;
}

std::string CKffWriter::Write(const std::string& path, const std::string& bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so the check below also catches late write errors.
    file.close();
    if (!file)
        throw std::runtime_error("cannot write " + path);
    return path;
}
