#pragma once
// Firmware files for the program's tests, written into a folder of their own
// that is removed afterwards. Release files are built with the release-file
// writer of the server's tests.

#include "tests/server/firmware/KffWriter.h"

#include <filesystem>
#include <string>
#include <unistd.h>

class FirmwareFolder {
public:
    explicit FirmwareFolder(const std::string& name = "fw")
    {
        static int serial = 0;
        m_path = std::filesystem::temp_directory_path() /
                 ("kv-firmware-" + std::to_string(::getpid()) + "-" + name + "-" + std::to_string(++serial));
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
    }
    ~FirmwareFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    FirmwareFolder(const FirmwareFolder&) = delete;
    FirmwareFolder& operator=(const FirmwareFolder&) = delete;

    std::string Path() const { return m_path.string(); }
    std::string PathOf(const std::string& file) const { return (m_path / file).string(); }

    // Writes the bytes as the file; returns its full path.
    std::string Write(const std::string& file, const std::string& bytes) const
    {
        return CKffWriter::Write(PathOf(file), bytes);
    }

    // A release file: header line 1 is the release name, line 8 the given
    // hardware-id line, then one segment.
    static std::string Release(const std::string& releaseName, const std::string& idLine = "HARDWARE ID = 12,7")
    {
        CKffWriter writer;
        writer.header = {"[HEADER BEGIN]",       releaseName,    "DATE = 2026-12-14", "AUTHOR = QA", "BOARDS = QB-200",
                         "BOOTLOADERS = BL 2.0", "RESERVED = 0", "CHECKSUM = 0000",   idLine,        "[HEADER END]"};
        writer.segments.push_back(KffSegment{});
        return writer.Release();
    }

    // A segment file whose first line is `firstLine`.
    static std::string SegmentFile(const std::string& firstLine = "[BOOTLOADER SEGMENT BEGIN]")
    {
        KffSegment segment;
        segment.beginLine = firstLine;
        return CKffWriter::Segment(segment);
    }

private:
    std::filesystem::path m_path;
};
