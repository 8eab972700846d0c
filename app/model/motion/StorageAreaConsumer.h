#pragma once

namespace qvx_sam {

class StorageRecordSet;

// An object that keeps records in the user storage area.
class StorageAreaConsumer {
public:
    virtual ~StorageAreaConsumer() = default;
    virtual bool IsModified() = 0;
    // Puts its records into the set before the image is serialised.
    virtual void SaveRecords(StorageRecordSet& records) = 0;
    // Takes its records from a newly parsed set.
    virtual bool LoadRecords(StorageRecordSet& records) = 0;
};

}  // namespace qvx_sam
