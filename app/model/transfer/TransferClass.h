#pragma once

namespace qvx_drive {

// Transfer class numbers 0 to 50; 20 has no transfer. The value
// kTransferClassCount marks "no transfer" in the tables below.
constexpr int kTransferClassCount = 51;
constexpr int kNoTransferClass = 20;

// True for 0 to 50 except 20.
bool IsTransferClass(int cls);
// The transfer's name ("VelocityLoopTransfer"); "" for a number without one.
const char* GetTransferClassName(int cls);
// The classes a transfer of that class depends on, in order; count 0 and a
// null list for a number without a transfer or without dependencies.
int GetTransferClassDependencies(int cls, const int** classes);

// Transfer class of a command source kind 0 to 12; kTransferClassCount for a
// kind without a transfer and for kinds outside the table.
int SourceKindToTransferClass(int kind);
// Transfer class of a device function flag 0 to 16; kTransferClassCount for
// a flag without a transfer and for flags outside the table.
int DeviceFlagToTransferClass(int flag);

// A packed word naming one field of one command source, accepted by the
// source transfers in place of a parameter code. The parts are OR-ed without
// masking: callers keep field, kind and subKind within 0 to 15, list within
// 0 to 3 and source within 0 to 15.
int PackSourceSelection(int source, int field, int kind, int subKind, int list);
int SourceSelectionSource(int word);
int SourceSelectionField(int word);
int SourceSelectionKind(int word);
int SourceSelectionSubKind(int word);
int SourceSelectionList(int word);
void UnpackSourceSelection(int word, int* source, int* field, int* kind, int* subKind, int* list);

// Parameter code of a whole parameter class (bit 30 set).
constexpr int WholeClassCode(int parameterClass)
{
    return 0x40000000 | (parameterClass << 16);
}

}  // namespace qvx_drive
