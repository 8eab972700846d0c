// Opening, validating and saving a whole text project through the parameter
// store, against the time Python's configparser takes only to parse the same
// file, both measured in this run. The store stands at the newest layout
// level the feature table knows, so every block it holds carries its
// section.
//
// The open path runs the project's validation as far as it is built (the
// header and block checks of the text entries; the cross-parameter rules
// answer "no finding" until they come), so the figure covers what an open
// runs today.
//
// Prints both times per project and their ratio; the aim is 0.25 or less.
// Beside the whole it prints its three parts, each the best of its own
// passes: the open with its validation, the save's text (the store's values
// formatted into the project's sections), and the durable write (a new file
// written, flushed with fsync, renamed over the old one, and the folder
// flushed). The last waits for the disk and swings with what else writes
// to it; the ratio without it is the part the program's own work decides.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>

#include "server/projectfiles/ProjectIniFile.h"
#include "server/store/DriveParameterStore.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRounds = 40;

// Parses the file `rounds` times with configparser and prints the seconds
// per parse, timed inside Python so that the interpreter's start is not
// counted.
constexpr const char* kReference = R"(
import configparser, sys, time
text = open(sys.argv[1], encoding='latin-1', newline=None).read()
rounds = int(sys.argv[2])
best = None
for _ in range(3):
    start = time.perf_counter()
    for _ in range(rounds):
        parser = configparser.ConfigParser(strict=False, interpolation=None, allow_no_value=True)
        parser.read_string(text)
    took = (time.perf_counter() - start) / rounds
    best = took if best is None or took < best else best
print(len(parser.sections()), best)
)";

double PythonParseSeconds(const std::string& folder, const std::string& project, int* sections)
{
    const std::string script = folder + "/reference.py";
    std::ofstream(script) << kReference;
    const std::string command = "python3 '" + script + "' '" + project + "' " + std::to_string(kRounds);
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return -1;
    char line[256] = {};
    const bool read = std::fgets(line, sizeof line, pipe) != nullptr;
    if (::pclose(pipe) != 0 || !read)
        return -1;
    double seconds = -1;
    std::istringstream(line) >> *sections >> seconds;
    return seconds;
}

bool OpenValidateSave(CDriveParameterStore& store, const std::string& from, const std::string& to)
{
    CProjectIniFile opened;
    opened.Open(from);
    if (!store.OpenProject(opened).ok)
        return false;
    CProjectIniFile saved;
    saved.Open(to);
    const ProjectSaveResult save = store.SaveProject(saved, 0);
    return save.result.ok && saved.Save().ok;
}

}  // namespace

int main()
{
    char pattern[] = "/tmp/qvx-bench-store-XXXXXX";
    if (::mkdtemp(pattern) == nullptr)
        return 1;
    const std::string folder = pattern;
    const std::string project = folder + "/full.kdf";
    const std::string copy = folder + "/copy.kdf";

    CDriveParameterStore store;
    // The newest level, told by the version words as a drive answers them.
    const std::string newest = store.GetLatestVersionText();
    const uint32_t level = static_cast<uint32_t>(std::strtoul(newest.c_str(), nullptr, 10));
    store.controlBoardFirmwareValues.word0A = level;
    store.controlBoardFirmwareValues.releaseNumber = level;
    if (store.ApplyFirmwareVersion(newest, false) != 1) {
        std::cerr << "the newest version text was not recognised\n";
        return 1;
    }
    CProjectIniFile first;
    first.Open(project);
    if (!store.SaveProject(first, 0).result.ok || !first.Save().ok) {
        std::cerr << "the project could not be written\n";
        return 1;
    }

    // One round first, so that both sides run warm.
    if (!OpenValidateSave(store, project, copy)) {
        std::cerr << "the project did not open\n";
        return 1;
    }
    // The best of three passes of kRounds calls each; negative when a call
    // failed.
    const auto bestOf = [](const auto& call) {
        double best = -1;
        for (int pass = 0; pass < 3; ++pass) {
            const Clock::time_point start = Clock::now();
            for (int i = 0; i < kRounds; ++i)
                if (!call())
                    return -1.0;
            const double took = std::chrono::duration<double>(Clock::now() - start).count() / kRounds;
            best = best < 0 || took < best ? took : best;
        }
        return best;
    };
    const double best = bestOf([&] { return OpenValidateSave(store, project, copy); });
    const double open = bestOf([&] {
        CProjectIniFile opened;
        opened.Open(project);
        return store.OpenProject(opened).ok;
    });
    const double text = bestOf([&] {
        CProjectIniFile saved;
        saved.Open(copy);
        return store.SaveProject(saved, 0).result.ok;
    });
    CProjectIniFile written;
    written.Open(copy);
    if (!store.SaveProject(written, 0).result.ok)
        return 1;
    const double write = bestOf([&] { return written.Save().ok; });
    if (best < 0 || open < 0 || text < 0 || write < 0) {
        std::cerr << "an open or a save failed\n";
        return 1;
    }

    const std::uintmax_t bytes = std::filesystem::file_size(project);
    int sections = 0;
    const double python = PythonParseSeconds(folder, project, &sections);
    // QVX_BENCH_KEEP=1 leaves the project in its folder to be looked at.
    if (std::getenv("QVX_BENCH_KEEP") == nullptr)
        std::filesystem::remove_all(folder);
    else
        std::printf("kept: %s\n", project.c_str());
    if (python <= 0) {
        std::cerr << "python3 with configparser did not run\n";
        return 1;
    }
    std::printf("project: %ju bytes, %d sections\n", bytes, sections);
    std::printf("open, validate and save: %.3f ms\n", best * 1000);
    std::printf("  open and validate: %.3f ms\n", open * 1000);
    std::printf("  save, the project's text: %.3f ms\n", text * 1000);
    std::printf("  save, the durable write (two fsyncs): %.3f ms\n", write * 1000);
    std::printf("configparser parse only: %.3f ms\n", python * 1000);
    std::printf("ratio: %.3f (aim: 0.25 or less)\n", best / python);
    std::printf("ratio without the durable write: %.3f\n", (open + text) / python);
    return 0;
}
