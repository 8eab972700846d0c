/*
 * Gives a fuzzing process a directory named after its target and process id, so processes running
 * at the same time keep their files apart. The constructor creates it, Write and Read move whole
 * files through paths built by File, Empty clears it between inputs, and the destructor removes
 * the tree.
 */
#pragma once
// A private folder for the files one fuzz target reads and writes, emptied
// before each input so that logs beside a project never grow.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>

namespace fuzz {

class Folder {
public:
    explicit Folder(const std::string& name)
    {
        const char* base = std::getenv("TMPDIR");
        path_ = std::filesystem::path(base != nullptr && *base != '\0' ? base : "/tmp") /
                ("qvx-fuzz-" + name + "-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path_);
    }
    ~Folder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }

    // Deletes the entries but keeps the folder itself, so the next Write needs no new directory.
    void Empty()
    {
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(path_, ignored))
            std::filesystem::remove_all(entry.path(), ignored);
    }
    std::string File(const std::string& name) const { return (path_ / name).string(); }
    void Write(const std::string& name, std::span<const std::uint8_t> bytes) const
    {
        std::ofstream out(File(name), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    std::string Read(const std::string& name) const
    {
        // A file that cannot be opened reads as an empty string.
        std::ifstream in(File(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    std::filesystem::path path_;
};

}  // namespace fuzz
