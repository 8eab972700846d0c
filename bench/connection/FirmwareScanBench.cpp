// The firmware download dialog lists a folder of 1,000 release files (each
// read for its layout, hardware ids and release name, then placed in the
// list) against the time to read the first 4 KiB of every file and nothing
// more. The ratio of the two is printed at the end of one run.

#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "FakePellix.h"
#include "VirtualDriveClock.h"
#include "app/connection/BurnFirmware.h"
#include "app/resources/FirmwareResources.h"
#include "platform/ui/MessageBoxService.h"
#include "platform/ui/ScriptedMessageBox.h"
#include "tests/server/firmware/KffWriter.h"

namespace {

FakePellix::Answer ValueAnswer(int64_t value)
{
    FakePellix::Answer answer;
    answer.value = value;
    return answer;
}

FakePellix::Answer TextAnswer(const std::u16string& text)
{
    FakePellix::Answer answer;
    answer.text = text;
    return answer;
}

constexpr int kFiles = 1000;

// The lambda initialises a static local, so the files are written once, on the first call, and
// both benchmarks and the clean-up in main share them. Each benchmark calls this before its timed
// loop, which keeps the writing out of the figures. The process id in the name keeps two runs at
// once apart.
const std::filesystem::path& Folder()
{
    static const std::filesystem::path folder = [] {
        const std::filesystem::path path =
            std::filesystem::temp_directory_path() / ("kv-firmware-scan-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
        for (int i = 0; i < kFiles; ++i) {
            CKffWriter writer;
            // Each i gives a different release name: file 302 has 302 % 3 = 2 and 302 / 3 = 100,
            // so it is pvr-7.2.100.0.kff, the very text the fake drive answers below.
            const std::string release = "pvr-7." + std::to_string(i % 3) + "." + std::to_string(i / 3) + ".0.kff";
            writer.header = {"[HEADER BEGIN]",   release,       "A = 1", "B = 2", "C = 3", "D = 4", "E = 5", "F = 6",
                             "HARDWARE ID = 12", "[HEADER END]"};
            writer.segments.push_back(KffSegment{});
            writer.segments.back().image = std::string(8192, '\x5A');
            CKffWriter::Write((path / ("pvr-" + std::to_string(i) + ".kff")).string(), writer.Release());
        }
        return path;
    }();
    return folder;
}

double scanSeconds = 0;
double readSeconds = 0;

void BM_ScanFirmwareFolder(benchmark::State& state)
{
    CComPtr<IPellix> pellix;
    qvx::com::CreateComObject<FakePellix>(&pellix);
    // Borrowed from pellix, which keeps the object alive; the cast holds because the line above
    // created a FakePellix.
    auto* fake = static_cast<FakePellix*>(pellix.p);
    VirtualDriveClock clock;
    fake->SetClock(&clock);
    fake->SetAnswer("GetParameterValueInt", 0x200000, ValueAnswer(5));
    fake->SetAnswer("GetParameterString", 0x250018, TextAnswer(u"pvr-7.2.100.0.kff"));
    fake->SetAnswer("GetParameterValueInt", 0x230000, ValueAnswer(12));
    const std::string folder = Folder().string();
    // Folder() does not create this subfolder; the dialog starts from a path other than the one
    // the timed scan is given.
    const std::string start = (Folder() / "start").string();

    for (auto _ : state) {
        state.PauseTiming();
        // These two folders belong to the class and outlast a dialog, so they are emptied for each
        // pass to start alike.
        CBurnFirmware::LastFirmwareFolder().clear();
        CBurnFirmware::DefaultFirmwareFolder().clear();
        BurnFirmwareServices services;
        services.pellix = [&] { return pellix; };
        services.clock = &clock;
        services.startDirectory = start;
        CBurnFirmware dialog(services);
        int count = 0;
        // DoModal runs this driver in place of a user. The clock runs only around the scan, so
        // building, opening and closing the dialog are not counted. Pauses and resumes must
        // alternate, hence the resume after DoModal, which the loop needs before its next pass.
        CDialog::SetModalDriver([&](CDialog& shown) {
            state.ResumeTiming();
            count = static_cast<CBurnFirmware&>(shown).ScanFirmwareFolder(folder);
            state.PauseTiming();
            shown.EndDialog(IDCANCEL);
        });
        dialog.DoModal();
        benchmark::DoNotOptimize(count);
        state.ResumeTiming();
    }
    // The last driver refers to locals of the loop that are gone by now.
    CDialog::SetModalDriver({});
}
BENCHMARK(BM_ScanFirmwareFolder)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ReadFirst4KiB(benchmark::State& state)
{
    // The paths are gathered before timing, so the loop measures only opening and reading the
    // files.
    std::vector<std::string> paths;
    for (const auto& entry : std::filesystem::directory_iterator(Folder()))
        if (entry.is_regular_file())
            paths.push_back(entry.path().string());
    char buffer[4096];
    for (auto _ : state) {
        std::size_t total = 0;
        for (const std::string& path : paths) {
            std::ifstream file(path, std::ios::binary);
            file.read(buffer, sizeof buffer);
            total += static_cast<std::size_t>(file.gcount());
        }
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_ReadFirst4KiB)->Unit(benchmark::kMillisecond)->Iterations(5);

// Keeps the two times for main's ratio and still prints the usual table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            // The adjusted time is per iteration in the benchmark's own unit. Both use
            // milliseconds, so 250 becomes 0.25 s; another unit would need another divisor.
            const double seconds = run.GetAdjustedRealTime() / 1e3;
            // Any name without "Scan" counts as the read, so a third benchmark here would
            // overwrite readSeconds.
            if (run.benchmark_name().find("Scan") != std::string::npos)
                scanSeconds = seconds;
            else
                readSeconds = seconds;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv)
{
    // Qt chooses its platform when QApplication is built, so this must come first; a value already
    // set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    kv_resources::RegisterFirmwareResources();
    SetMessageBoxService(std::make_shared<ScriptedMessageBox>());
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Stays zero when a filter leaves the read benchmark out, and then there is nothing to divide
    // by.
    if (readSeconds > 0)
        std::printf("listing %d release files takes %.1f times reading their first 4 KiB\n", kFiles,
                    scanSeconds / readSeconds);
    SetMessageBoxService(nullptr);
    std::error_code ignored;
    // The error_code form does not throw, so a failed removal does not end the run.
    std::filesystem::remove_all(Folder(), ignored);
    benchmark::Shutdown();
    return 0;
}
