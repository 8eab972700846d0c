/*
 * Supplies the wording of the error messages. A constant table pairs each string id with its text,
 * and one call hands the whole table to the shared resource table, so that the texts can be looked
 * up by id.
 */
#include "app/resources/ErrorSinkStrings.h"

#include "platform/ui/ResourceTable.h"

namespace {

constexpr StringEntry kErrorSinkStrings[] = {
    {IDS_ERRONEOUS_PROJECT_PARAMETERS,
     "WARNING: There are erroneous parameters found in the project file.  An error file was written in the same "
     "directory as the KDF file."},
    {IDS_WRITTEN_DATA_MISMATCH, "Written data does not match read data."},
    {IDS_MESSAGE_WRONG_SIZE, "Message response wrong size."},
    {IDS_RECEIVED_CRC_ERROR, "Crc error on received message."},
    {IDS_PARAMETER_DATA_CRC_FAILED, "Parameter data read from the drive failed the checksum."},
    {IDS_NOT_A_PROJECT_FILE, "File is not an QVX Kavelin project file."},
};

}  // namespace

void RegisterErrorSinkStrings()
{
    CResourceTable::Instance().AddStrings(kErrorSinkStrings);
}
