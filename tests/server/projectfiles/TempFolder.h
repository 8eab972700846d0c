/*
 * The constructor has mkdtemp make the folder and the destructor deletes it, so a test keeps the
 * object alive for as long as it uses paths from it; Write, Read and Exists all turn a bare name
 * into such a path through Path.
 */
#pragma once

// A fresh folder for the files of one test, removed with everything in it.

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

class TempFolder {
public:
    TempFolder()
    {
        // mkdtemp overwrites the six X characters in place, so pattern holds the real path only
        // after success; on failure folder_ stays empty.
        std::string pattern = (std::filesystem::temp_directory_path() / "qvx-kdf-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr)
            folder_ = pattern;
    }
    ~TempFolder()
    {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        if (!folder_.empty())
            std::filesystem::remove_all(folder_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::string Path(const std::string& name) const { return (folder_ / name).string(); }

    void Write(const std::string& name, const std::string& bytes) const
    {
        std::ofstream(Path(name), std::ios::binary) << bytes;
    }

    std::string Read(const std::string& name) const
    {
        std::ifstream in(Path(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    bool Exists(const std::string& name) const { return std::filesystem::exists(Path(name)); }

    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder_))
            names.push_back(entry.path().filename().string());
        // directory_iterator promises no order; sorting gives tests a stable list to compare.
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::filesystem::path folder_;
};
