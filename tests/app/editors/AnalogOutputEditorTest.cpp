// The analog output editor against the fake server: what it reads, a new
// source, refused values, the apply chain that keeps the other output's
// source byte, and a refused set that leaves the drive's output as it was.

#include "EditorsFixture.h"

#include "app/editors/AOSigCnvEditor.h"
#include "app/framework/texts/SignalCategories.h"

namespace editors_test {
namespace {

// Drives the analog output editor through opening, editing and applying, and compares the exact
// calls that reach the fake server. Both outputs share one setup word, with output 1's source
// signal in the high byte and output 2's in the low byte, so an apply must merge its own byte into
// the word it read. Selector, offset and gain have separate codes for each output, found by adding
// the channel number. Answers have to be in place before Open, which reads them.
constexpr int64_t kSetupWord = 0x240004;

// A code of the analog-output view as the server's LONG argument carries it.
constexpr LONG Code(uint32_t code)
{
    // Codes such as 0x80010001 lie above the top of a signed 32-bit LONG and become negative.
    // Answers and expected calls both go through this cast, so their keys match the ones the
    // server sees.
    return static_cast<LONG>(code);
}

class InstalledServices : public test_services::AdapterServices {};

class AnalogOutputEditorTest : public EditorsFixture {
protected:
    // The services need the server and adapter made by the base, so they are installed after it.
    void SetUp() override
    {
        EditorsFixture::SetUp();
        installed.pellix = pellix;
        installed.adapter = adapter.get();
        previous = SetEditingServices(&installed);
    }
    void TearDown() override
    {
        SetEditingServices(previous);
        EditorsFixture::TearDown();
    }
    // Integer reads use the value and double reads use the real number. A non-zero error makes the
    // call with that code fail.
    void Answer(const char* method, int64_t code, int64_t value, double real = 0.0, int64_t error = 0)
    {
        FakePellix::Answer answer;
        answer.value = value;
        answer.real = real;
        answer.result = error;
        fake->SetAnswer(method, code, answer);
    }
    // Only the calls that change something, in the order they were made; reads are left out, so a
    // test can compare the full chain.
    std::vector<std::string> Sets()
    {
        return fake->CallTexts({"SetParameterValueInt", "SetParameterValueDouble", "WriteParameterToDrive"});
    }

    InstalledServices installed;
    IEditingServices* previous = nullptr;
};

TEST_F(AnalogOutputEditorTest, OpenReadsTheOutputsSourceGainAndOffset)
{
    // 0x0C05 splits into 0x0C = 12 for output 1 and 0x05 = 5 for output 2.
    Answer("GetParameterValueInt", kSetupWord, 0x0C05);
    Answer("GetParameterValueInt", Code(0x80010001), 33);
    // The last digit is the base plus the channel: gain 4 + 1 = 5 and, on the next line, offset 2
    // + 1 = 3.
    Answer("GetParameterValueDouble", Code(0x80010005), 0, 0.25);
    Answer("GetParameterValueDouble", Code(0x80010003), 0, 1.5);
    AOSigCnvEditor second(1);
    ASSERT_TRUE(second.Open());
    EXPECT_EQ(second.GetSourceSignal(), 5) << "output 2 is the low byte";
    double value = 0;
    EXPECT_TRUE(second.GetDouble(AOSigCnvEditor::kOffset, value));
    EXPECT_EQ(value, 1.5);
    AOSigCnvEditor first(0);
    ASSERT_TRUE(first.Open());
    EXPECT_EQ(first.GetSourceSignal(), 12);
}

TEST_F(AnalogOutputEditorTest, ANewSourceResetsOffsetAndScaleAndNoSourceHidesTheValues)
{
    AOSigCnvEditor editor(0);
    ASSERT_TRUE(editor.Open());
    std::string text;
    // Source 0 means no source: the field stays readable as "Unassigned", but fields 1 to 4 are
    // switched off.
    ASSERT_TRUE(editor.SetInt(AOSigCnvEditor::kSource, 0));
    editor.GetString(AOSigCnvEditor::kSource, text);
    EXPECT_EQ(text, "Unassigned");
    for (int field = 1; field <= 4; ++field)
        EXPECT_FALSE(editor.IsFieldEnabled(field)) << field;

    ASSERT_TRUE(editor.SetInt(AOSigCnvEditor::kSource, 24));  // "Iq - Target", amperes
    // Offset and scale are set to non-zero values first, so the reset by the next source can be
    // seen.
    ASSERT_TRUE(editor.SetDouble(AOSigCnvEditor::kOffset, 2.0));
    ASSERT_TRUE(editor.SetDouble(AOSigCnvEditor::kScale, 4.0));
    ASSERT_TRUE(editor.SetInt(AOSigCnvEditor::kSource, 29));  // "Iq - Measured"
    double value = -1;
    editor.GetDouble(AOSigCnvEditor::kOffset, value);
    EXPECT_EQ(value, 0.0);
    editor.GetDouble(AOSigCnvEditor::kScale, value);
    EXPECT_EQ(value, 0.0);
    editor.GetString(AOSigCnvEditor::kSource, text);
    EXPECT_EQ(text, "Iq - Measured");
    editor.GetFieldUnits(AOSigCnvEditor::kScale, text);
    EXPECT_EQ(text, "A / V");
    // High word 0x4F = 79, low word 4.
    EXPECT_EQ(editor.GetSourceCode(), 0x004F0004) << "selector words 79 and 4";
    EXPECT_TRUE(editor.IsFieldEnabled(AOSigCnvEditor::kScaled));

    // Just past the upper limit of 10.
    EXPECT_FALSE(editor.SetDouble(AOSigCnvEditor::kOffset, 10.01));
    EXPECT_EQ(Error(editor), "Offset must be between -10 and 10.");
    // A new source leaves the scale at 0, yet 0 is refused as an entry, so the user has to give a
    // real scale.
    EXPECT_FALSE(editor.SetDouble(AOSigCnvEditor::kScale, 0.0));
    EXPECT_EQ(Error(editor), "Scale cannot be zero.");
}

TEST_F(AnalogOutputEditorTest, ApplyingOneOutputKeepsTheOthersSourceByte)
{
    for (int channel : {0, 1}) {
        SCOPED_TRACE(channel);
        fake->ClearCalls();
        Answer("GetParameterValueInt", kSetupWord, 0x0C05);
        AOSigCnvEditor editor(channel);
        ASSERT_TRUE(editor.Open());
        ASSERT_TRUE(editor.SetInt(AOSigCnvEditor::kSource, 29));
        ASSERT_TRUE(editor.SetDouble(AOSigCnvEditor::kScale, 2.0));
        ASSERT_TRUE(editor.SetDouble(AOSigCnvEditor::kOffset, 0.5));
        ASSERT_TRUE(editor.Apply());
        // Source 29 is 0x1D. Channel 0 gives 0x1D05 and keeps the low 05; channel 1 gives 0x0C1D
        // and keeps the high 0C.
        const int word = channel == 0 ? (29 << 8) | 0x05 : 0x0C00 | 29;
        // The sets go to the server first, in the order setup word, selector, gain, offset, and
        // the drive writes follow only after them. The gain is the reciprocal of the scale, 1 /
        // 2.0 = 0.5, and happens to equal the offset here.
        EXPECT_EQ(Sets(), (std::vector<std::string>{
                              PellixCall("SetParameterValueInt", kSetupWord, word),
                              PellixCall("SetParameterValueInt", Code(0x80010000 + channel), editor.GetSourceCode()),
                              PellixCall("SetParameterValueDouble", Code(0x80010004 + channel), 0.5),
                              PellixCall("SetParameterValueDouble", Code(0x80010002 + channel), 0.5),
                              PellixCall("WriteParameterToDrive", kSetupWord),
                              PellixCall("WriteParameterToDrive", 0x40140000),
                          }));
    }
}

TEST_F(AnalogOutputEditorTest, ARefusedSetPutsTheServersValuesBackAndWritesNothing)
{
    Answer("GetParameterValueInt", kSetupWord, 0x0C05);
    // The selector that the server holds before the edit; the same 40 must come back after the
    // refusal.
    Answer("GetParameterValueInt", Code(0x80010000), 40);
    AOSigCnvEditor editor(0);
    ASSERT_TRUE(editor.Open());
    ASSERT_TRUE(editor.SetInt(AOSigCnvEditor::kSource, 29));
    ASSERT_TRUE(editor.SetDouble(AOSigCnvEditor::kScale, 2.0));
    // The server refuses the gain.
    Answer("SetParameterValueDouble", Code(0x80010004), 0, 0.0, 1);
    // Clears the calls made while opening, so the list below starts with the apply.
    fake->ClearCalls();
    EXPECT_FALSE(editor.Apply());
    // The third set fails, so the offset is never sent. The two sets already accepted are put back
    // to 0x0C05 and 40, and no WriteParameterToDrive follows.
    EXPECT_EQ(Sets(), (std::vector<std::string>{
                          PellixCall("SetParameterValueInt", kSetupWord, (29 << 8) | 0x05),
                          PellixCall("SetParameterValueInt", Code(0x80010000), editor.GetSourceCode()),
                          PellixCall("SetParameterValueDouble", Code(0x80010004), 0.5),
                          PellixCall("SetParameterValueInt", kSetupWord, 0x0C05),
                          PellixCall("SetParameterValueInt", Code(0x80010000), 40),
                      }));
}

}  // namespace
}  // namespace editors_test
