/*
 * Moves the coefficients of the biquad filter sections between the drive and the model. A table
 * describes one section, and RowOfSection shifts a row of it to the code of any section, so
 * reading and writing share the same description. ReadIntoModel fills the selected model,
 * WriteToDrive sends the sections in which the edited settings differ from the drive's, and
 * RevertEdits drops those differences. GetRange and GetValue split a code back into section and
 * coefficient.
 */
#include "app/model/transfer/BiquadFilterTransfer.h"

#include "app/model/BiquadFilterSettings.h"
#include "app/model/DriveModel.h"
#include "app/model/ParameterCodes.h"
#include "app/model/transfer/FieldTravel.h"
#include "app/model/transfer/IParamTransfer.h"
#include "app/model/transfer/TransferClass.h"

#include <array>

namespace qvx_drive {

namespace {
namespace biquad_filter_transfer {

constexpr int kFilterClass = 0x5E;
constexpr int kFirstCode = codes::kBiquadFirstCode;
constexpr int kCoefficients = 6;
// Inclusive: with six codes to a section, section 0 ends at kFirstCode + 5 and section 1 at
// kFirstCode + 11.
constexpr int kLastCode = kFirstCode + BiquadFilterSettings::kSectionCount * kCoefficients - 1;
constexpr int kA2Offset = 5;

// One section's coefficients in the order they are written; the row's code
// is its offset within the section.
constexpr std::array<FieldRow<BiquadFilter>, kCoefficients> kSection = {
    Row<&BiquadFilter::GetK, &BiquadFilter::SetK>(0, Travel::kDouble),
    Row<&BiquadFilter::GetB0, &BiquadFilter::SetB0>(1, Travel::kDouble),
    Row<&BiquadFilter::GetB1, &BiquadFilter::SetB1>(2, Travel::kDouble),
    Row<&BiquadFilter::GetB2, &BiquadFilter::SetB2>(3, Travel::kDouble),
    Row<&BiquadFilter::GetA1, &BiquadFilter::SetA1>(4, Travel::kDouble),
    Row<&BiquadFilter::GetA2, &BiquadFilter::SetA2>(kA2Offset, Travel::kDouble),
};

const FixedPointFormat* CoefficientFormat()
{
    return GetFixedPointFormat(true, 32, 30);
}

// Works on a copy, as the table's own codes are mere offsets. Section 2, offset 3 gives kFirstCode
// + 15, the B2 of that section. The offset must be 0 to 5, as it indexes the table unchecked.
FieldRow<BiquadFilter> RowOfSection(int section, int offset)
{
    FieldRow<BiquadFilter> row = kSection[static_cast<std::size_t>(offset)];
    row.code = kFirstCode + section * kCoefficients + offset;
    return row;
}

}  // namespace biquad_filter_transfer
}  // namespace

// The two settings pointers refer into the models and are not owned, so both models must outlive
// this object.
BiquadFilterTransfer::BiquadFilterTransfer(IParamTransfer* paramTransfer_, DriveModel* driveModel_,
                                           DriveModel* editedModel_)
    : ClassTransfer(paramTransfer_, driveModel_, editedModel_),
      m_drive(&driveModel_->GetControl().GetBiquadFilters()),
      m_edited(&editedModel_->GetControl().GetBiquadFilters())
{
}

bool BiquadFilterTransfer::WriteToDrive(bool perParameter, bool verified)
{
    // With one model in both roles, or with equal settings, nothing is sent and the write counts
    // as done.
    if (m_drive == m_edited || m_drive->Equals(*m_edited))
        return true;
    selectEdited = 1;
    bool ok = true;
    for (int section = 0; section < BiquadFilterSettings::kSectionCount; ++section) {
        BiquadFilter& drive = *m_drive->GetFilter(section);
        BiquadFilter& edited = *m_edited->GetFilter(section);
        // The comparison is by section: one changed coefficient puts all six rows of its section
        // through WriteRow, while untouched sections are passed over.
        if (drive.Equals(edited))
            continue;
        for (int offset = 0; offset < biquad_filter_transfer::kCoefficients; ++offset)
            WriteRow(*this, *paramTransfer, biquad_filter_transfer::RowOfSection(section, offset), drive, edited,
                     perParameter, verified, &ok);
    }
    // Per parameter, the rows have been dealt with in the loop and their joint result is returned.
    // Otherwise the class goes to the drive in one write, whose result counts.
    if (perParameter)
        return ok;
    return paramTransfer->WriteParameterToDrive(WholeClassCode(biquad_filter_transfer::kFilterClass), verified);
}

bool BiquadFilterTransfer::ReadIntoModel(int select)
{
    // Must precede GetSelectedModel, which goes by this choice.
    selectEdited = select;
    BiquadFilterSettings& settings = GetSelectedModel()->GetControl().GetBiquadFilters();
    for (int section = 0; section < BiquadFilterSettings::kSectionCount; ++section) {
        BiquadFilter& filter = *settings.GetFilter(section);
        // The resolution comes from the number format, not from a drive parameter.
        filter.SetResolution(biquad_filter_transfer::CoefficientFormat()->resolution);
        for (int offset = 0; offset < biquad_filter_transfer::kCoefficients; ++offset)
            ReadRow(*this, *paramTransfer, biquad_filter_transfer::RowOfSection(section, offset), filter);
    }
    return true;
}

bool BiquadFilterTransfer::ReadFromDrive(bool verified)
{
    return paramTransfer->ReadParameterFromDrive(WholeClassCode(biquad_filter_transfer::kFilterClass), verified);
}

void BiquadFilterTransfer::RevertEdits()
{
    // The direction matters: copying the other way would make the edits look as if the drive
    // already held them, and WriteToDrive would then send nothing.
    m_edited->CopyFrom(*m_drive);
}

void BiquadFilterTransfer::GetRange(int code, double* resolution, double* minimum, double* maximum)
{
    // Locals are used because a caller may pass null for outputs it doesn't want, while the limits
    // below still need the resolution.
    double r = 0.0;
    double lo = 0.0;
    double hi = 0.0;
    ClassTransfer::GetRange(code, &r, &lo, &hi);
    if (code >= biquad_filter_transfer::kFirstCode && code <= biquad_filter_transfer::kLastCode) {
        // The remainder picks the coefficient whatever the section: kFirstCode + 11 leaves 5, the
        // A2 of section 1.
        if ((code - biquad_filter_transfer::kFirstCode) % biquad_filter_transfer::kCoefficients ==
            biquad_filter_transfer::kA2Offset) {
            // A2 keeps the filter stable only strictly inside -1 to 1.
            hi = 1.0 - r / 2;
            // Half a step inside the limit: with a resolution of 0.25, A2 would run from -0.875 to
            // 0.875.
            lo = -hi;
        } else {
            // The other coefficients keep the upper limit of the base class; only the lower one is
            // set, half a step above -2, so -1.875 for a resolution of 0.25.
            lo = r / 2 - 2.0;
        }
    }
    if (resolution)
        *resolution = r;
    if (minimum)
        *minimum = lo;
    if (maximum)
        *maximum = hi;
}

double BiquadFilterTransfer::GetValue(int code, double displayFactor)
{
    selectEdited = 1;
    // Above the last section there is no coefficient, as below the first.
    if (code < biquad_filter_transfer::kFirstCode || code > biquad_filter_transfer::kLastCode)
        return 0.0;
    // The inverse of RowOfSection: kFirstCode + 15 gives section 2, offset 3. The range check
    // above keeps both within bounds.
    const int section = (code - biquad_filter_transfer::kFirstCode) / biquad_filter_transfer::kCoefficients;
    const int offset = (code - biquad_filter_transfer::kFirstCode) % biquad_filter_transfer::kCoefficients;
    const double value =
        biquad_filter_transfer::kSection[static_cast<std::size_t>(offset)].get(*m_edited->GetFilter(section));
    return biquad_filter_transfer::CoefficientFormat()->QuantizeScaled(value, GetScale(code), displayFactor);
}

// The code is ignored, so a format comes back even for codes outside the sections; a non-null
// result does not prove a code valid.
const FixedPointFormat* BiquadFilterTransfer::GetFormat(int)
{
    return biquad_filter_transfer::CoefficientFormat();
}

}  // namespace qvx_drive
