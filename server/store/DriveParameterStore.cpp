// Construction of the store, the routing of ids, the store-wide operations
// and the library settings text.

#include "server/store/DriveParameterStore.h"

#include <algorithm>
#include <charconv>

namespace {
namespace drive_parameter_store {

// Live stores, oldest first. GetCurrentStoreRequestDescriptor asks the last
// one; a store leaves the list when it is destroyed, so the reference never
// outlives its store.
std::mutex& RegistryLock()
{
    // A function-local static is built on first use, whichever thread comes first. Since the store
    // constructor uses it before finishing, it also outlives any store that is itself a static
    // object.
    static std::mutex lock;
    return lock;
}

std::vector<CDriveParameterStore*>& LiveStores()
{
    // Callers hold RegistryLock() while they use the returned reference. The order matters: the
    // last element is the current store.
    static std::vector<CDriveParameterStore*> stores;
    return stores;
}

// Fault-handler pairs: (delay id of block 0x35, action id of block 0x28), in
// the order they are reset.
constexpr std::pair<uint32_t, uint32_t> kFaultHandlerPairs[] = {
    {0x350017, 0x28001F}, {0x350016, 0x28001C}, {0x350019, 0x280021}, {0x35001A, 0x280022}, {0x350018, 0x280020},
    {0x350004, 0x280003}, {0x350011, 0x280012}, {0x350002, 0x280001}, {0x350003, 0x280002}, {0x350000, 0x280000},
    {0x350005, 0x280004}, {0x350006, 0x280005}, {0x350007, 0x280006}, {0x350008, 0x280007}, {0x350009, 0x280008},
    {0x35000B, 0x28000A}, {0x35000A, 0x280009}, {0x35000C, 0x28000B}, {0x35000D, 0x28000D}, {0x35000E, 0x28000E},
    {0x350001, 0x280010}, {0x350010, 0x280011}, {0x350012, 0x280013}, {0x350013, 0x280014}, {0x350014, 0x280015},
    {0x350015, 0x280016}, {0x35001E, 0x280023}, {0x35001F, 0x280024}, {0x350022, 0x280027}, {0x350021, 0x280026},
    {0x350020, 0x280025}, {0x350023, 0x280028}, {0x350024, 0x280029}, {0x350026, 0x28001B}, {0x350027, 0x28001D},
    {0x350028, 0x28001E}, {0x350029, 0x280037}, {0x35002A, 0x280038}, {0x35002B, 0x280039},
};
// Adding or removing a pair means changing this count too; it catches a row lost by accident.
static_assert(std::size(kFaultHandlerPairs) == 39);

// The constructor stores this text without telling a link; only SetOrvaneSettings passes on an
// interval, which here would be the second 20.
constexpr char kDefaultOrvaneSettings[] = "-0 -COM1 -9600 -50 -20 -20 -c:\\";

}  // namespace drive_parameter_store
}  // namespace

// Fills the routing tables, connects the blocks and views that share values, and enters the store
// in the live list as the last step.
CDriveParameterStore::CDriveParameterStore()
{
    projectConfiguration = DriveConfigurationHeader{};
    driveModeFlags.store(1);  // torque mode firmware until one is identified
    orvaneSettings = drive_parameter_store::kDefaultOrvaneSettings;

    // Scale cells the blocks write when their values arrive, and the values
    // conversions read.
    powerBoardValues.BindScaleFactors(unitScaling.Cells());
    // The bridge is bound to the second scale cell, while the power board values receive the cells
    // from the start.
    powerBridge.BindScaleFactor(unitScaling.Cells() + 1);
    // These bindings hand out addresses of members. They stay valid because a store can be neither
    // copied nor moved.
    unitScaling.BindEncoderResolution(&encoderData.encoderResolution, &encoderData.encoderResF);
    unitScaling.BindMotorValues(&storedMotorData2.motorMaximumSpeedUnits, &storedMotorData2.motorCommutationType);

    // The key is the block index in bits 16 to 27 of an id: 0x350017 leads to slot 0x35, the fault
    // handler delays. Index 0x29 has no block.
    const std::pair<uint32_t, CParameterData*> slots[] = {
        {0x00, &rs232Data},
        {0x01, &positionLoopData},
        {0x02, &currentLoopData},
        {0x03, &currentLoopControlData},
        {0x04, &scopeTraceData},
        {0x05, &analogOutValue},
        {0x06, &scopeData},
        {0x07, &powerBridge},
        {0x08, &feedbackSensors},
        {0x09, &internalCLValues},
        {0x0A, &internalCommutationValues},
        {0x0B, &commutationParameters},
        {0x0C, &analogInputs},
        {0x0D, &statusData},
        {0x0E, &storeDriveParametersData},
        {0x0F, &restoreDriveParametersData},
        {0x10, &firmwareBurnData},
        {0x11, &digitalOutputData},
        {0x12, &digitalInputData},
        {0x13, &amplifierEnableData},
        {0x14, &analogOutputData},
        {0x15, &analogInputData},
        {0x16, &digitalInputValue},
        {0x17, &digitalOutputValue},
        {0x18, &encoderData},
        {0x19, &powerBoardValues},
        {0x1A, &voltageProtectionData},
        {0x1B, &amplifierTemperatureData},
        {0x1C, &driveStatusReset},
        {0x1D, &storedUserUnits},
        {0x1E, &storedMotorData},
        {0x1F, &velocityLoopControlData},
        {0x20, &operationalModeData},
        {0x21, &programCheckSumData},
        {0x22, &firmwareProgrammingModeData},
        {0x23, &controlBoardValues},
        {0x24, &storedSetupSoftwareData},
        {0x25, &storedUserParameters},
        {0x26, &amplifierTemperature},
        {0x27, &driveStatusHistoryData},
        {0x28, &faultHandlerParamData},
        {0x2A, &drivePowerUpData},
        {0x2B, &faultRetryParamData},
        {0x2C, &controlBoardFirmwareValues},
        {0x2D, &storedMotorData2},
        {0x2E, &waveFormGeneratorData},
        {0x2F, &driveConfigurationData},
        {0x30, &faultRecoveryTimeData},
        {0x31, &faultElapsedTimeData},
        {0x32, &velocityModeData},
        {0x33, &velocityIndicationData},
        {0x34, &commandedInputData},
        {0x35, &faultHandlerDelayParamData},
        {0x36, &commandProfilerValues},
        {0x37, &commandProfilerParameters},
        {0x38, &faultLogCountersData},
        {0x39, &faultLogPageData},
        {0x3A, &faultLogData},
        {0x3B, &positionValues},
        {0x3C, &positionIndicationData},
        {0x3D, &auxiliaryInputs},
        {0x3E, &auxiliaryInputValues},
        {0x3F, &homingConfigurationParameters},
        {0x40, &pvtParameters},
        {0x41, &pvtData},
        {0x42, &motorFeedbackParameters},
        {0x43, &pvtStatus},
        {0x44, &applyBrakeParameters},
        {0x45, &accessControl},
        {0x46, &commTwoParameters},
        {0x47, &canOpenParameters},
        {0x48, &tpdoTimerParameters},
        {0x49, &cobIdControlParameters},
        {0x4A, &pdoConfigurationParameters},
        {0x4B, &pdoChangeParameters},
        {0x4C, &programmableStatusParameters},
        {0x4D, &canOpenCommands},
        {0x4E, &functionalityIdValues},
        {0x4F, &captureConfigurationParameters},
        {0x50, &captureValues},
        {0x51, &pvtQuickStatus},
        {0x52, &eventUserHistoryResetData},
        {0x53, &deadBandParameters},
        {0x54, &deadBandValues},
        {0x55, &fpgaFirmwareBurnData},
        {0x56, &sinCosEncoder},
        {0x57, &pwmAndDirectionInputParameters},
        {0x58, &pwmAndDirectionInputValues},
        {0x59, &camModuleInputValues},
        {0x5A, &camConfiguration},
        {0x5B, &camTableEntryCommandOne},
        {0x5C, &camTableEntryCommandTwo},
        {0x5D, &biQuadFilterOutputValues},
        {0x5E, &biquadFilterParameters},
        {0x5F, &nextGearRatio},
        {0x60, &realTimeTriggerConfiguration},
        {0x61, &transmitMessage},
        {0x62, &canTimeStampParameters},
        {0x63, &auxiliaryEncoderValue},
        {0x64, &voltageModeValues},
        {0x65, &voltageModeParameters},
        {0x66, &driveSignatureParameters},
        {0x67, &userMemoryStorageAddress},
        {0x68, &userMemoryStorage},
        {0x69, &serialEncoderAccessWrite},
        {0x6A, &serialEncoderAccessRead},
        {0x6B, &sequenceDownloadAddress},
        {0x6C, &sequenceDownloadData},
        {0x6D, &motionEngineConfCommand},
        {0x6E, &motionEngineControlCommands},
        {0x6F, &motionEngineStatus},
        {0x70, &activeModeSelectionRequest},
        {0x71, &activeModeStatus},
        {0x72, &summationNodeInputValues},
        {0x73, &motionEngineDynamicProgram},
        {0x74, &joggingParameters},
        {0x75, &networkAnalogInputValues},
        {0x76, &networkDigitalOutputValues},
        {0x77, &networkIOConfigurationParameters},
        {0x78, &networkDigitalInputValues},
        {0x79, &networkAnalogOutputValues},
        {0x7A, &programmableLimitSwitchConfig},
        {0x7B, &programmableLimitSwitchValues},
    };
    // 0x00 to 0x7B are 124 indexes; without 0x29 that leaves 123.
    static_assert(std::size(slots) == 123);
    // The table starts out all null, so slot 0x29 and the slots 0x7C to 0x81 stay null and whoever
    // walks the table must test for that.
    for (const auto& [index, block] : slots)
        blockTable[index] = block;

    InitLatestVersionTexts();

    // View keys keep bit 31 of the id: 0x80010003 has the key 0x8001.
    viewTable = {
        {0x8000, &scopeUserData},
        {0x8001, &analogOutputUserData},
        {0x8002, &commutationParametersInterface},
        {0x8003, &operationalModeUserInterface},
        {0x8004, &commandedUserInhibit},
    };
    scopeUserData.Link(&scopeTraceData, &scopeData, &driveConfigurationData, &activeModeStatus, this, &storeLock,
                       &unitScaling.Table());
    analogOutputUserData.Link(&analogOutputData, &driveConfigurationData, this);
    commutationParametersInterface.Link(&commutationParameters);
    operationalModeUserInterface.Link(&operationalModeData);
    commandedUserInhibit.Link(&amplifierEnableData);

    writeCursor = 0;
    readCursor = 0;
    projectVersionText.clear();

    typeDefinitions = {
        {0x20D0, {0x40, "CONTROL LOOP PARAMETERS"}},
        {0x20E1, {0x41, "SOFTWARE PARAMETERS 1"}},
        {0x200B, {0x42, "SOFTWARE PARAMETERS 2"}},
        {0x20E3, {0x43, "MOTOR PARAMETERS 1"}},
        {0x20E4, {0x44, "MOTOR PARAMETERS 2"}},
        {0x20E5, {0x45, "ENCODER PARAMETERS"}},
        {0x20E2, {0x46, "USER UNITS"}},
        {0x208C, {0x47, "CONTROL BOARD PARAMETERS"}},
    };
    projectConfigurationWord = 0;

    // Registering comes last, so a descriptor request from another thread cannot reach a store
    // whose tables are still being filled.
    std::lock_guard guard(drive_parameter_store::RegistryLock());
    drive_parameter_store::LiveStores().push_back(this);
}

CDriveParameterStore::~CDriveParameterStore()
{
    // Waits for a descriptor request that is still using this store; the members are destroyed
    // only after this body. For a scratch store, already off the list, the erase removes nothing.
    std::lock_guard guard(drive_parameter_store::RegistryLock());
    auto& stores = drive_parameter_store::LiveStores();
    stores.erase(std::remove(stores.begin(), stores.end(), this), stores.end());
}

std::unique_ptr<CDriveParameterStore> CDriveParameterStore::TakeProjectScratch(bool fresh)
{
    {
        // This scope ends the life of an unwanted kept store before the new one is built. Its
        // destructor takes the registry lock, so letting it live until the guard below is held
        // would deadlock.
        std::unique_ptr<CDriveParameterStore> kept;
        {
            std::lock_guard guard(scratchLock);
            kept = std::move(projectScratch);
        }
        // Nothing is reset here: a kept store comes back with the values and layouts it was
        // returned with.
        if (kept && !fresh)
            return kept;
    }
    // Built before the registry lock is taken, because the constructor takes that same
    // non-recursive lock itself.
    auto scratch = std::make_unique<CDriveParameterStore>();
    // A scratch store is never the module's current store: it serves no link.
    std::lock_guard guard(drive_parameter_store::RegistryLock());
    auto& stores = drive_parameter_store::LiveStores();
    // Searched by address rather than popped from the end, since another store may have registered
    // in between.
    stores.erase(std::remove(stores.begin(), stores.end(), scratch.get()), stores.end());
    return scratch;
}

void CDriveParameterStore::ReturnProjectScratch(std::unique_ptr<CDriveParameterStore> scratch)
{
    // Declared before the guard because locals are destroyed in reverse order. It is needed when
    // two scratch stores were out at once: the first one back is kept, the second goes.
    std::unique_ptr<CDriveParameterStore> surplus;
    std::lock_guard guard(scratchLock);
    if (!projectScratch)
        projectScratch = std::move(scratch);
    else
        surplus = std::move(scratch);  // destroyed after the lock is released
}

ParameterEntry GetCurrentStoreRequestDescriptor(uint8_t operation, uint32_t id)
{
    // The registry lock stays held, so the store cannot be destroyed while
    // it answers; no store operation takes the registry lock.
    std::lock_guard guard(drive_parameter_store::RegistryLock());
    const auto& stores = drive_parameter_store::LiveStores();
    // The empty case must be tested first, as back() on an empty vector is undefined.
    return stores.empty() ? ParameterEntry{} : stores.back()->GetRequestDescriptor(operation, id);
}

CParameterData* CDriveParameterStore::BlockAt(uint32_t index) const
{
    // The bound is needed because a masked id can give an index up to 0xFFF, while the table ends
    // at 0x81.
    return index < kBlockTableSize ? blockTable[index] : nullptr;
}

CUserInterface* CDriveParameterStore::ViewAt(uint32_t key) const
{
    const auto found = viewTable.find(key);
    return found == viewTable.end() ? nullptr : found->second;
}

bool CDriveParameterStore::Route(uint32_t id, Target& target) const
{
    // The mask drops bits 28 to 31 but keeps bit 27, so 0x08350017 gives 0x835 and is refused.
    // View ids 0x8000 to 0x8004 give 0 to 4 and pass.
    const uint32_t index = (id >> 16) & 0xFFF;
    if (index >= kBlockTableSize)
        return false;
    if ((id & 0x80000000u) != 0) {
        // Looked up with the unmasked key, since the masked index would name an ordinary block.
        // Only the pointer of the path taken is written.
        target.view = ViewAt(id >> 16);
        return target.view != nullptr;
    }
    target.block = blockTable[index];
    return target.block != nullptr;
}

uint32_t CDriveParameterStore::PeekValue(uint32_t id)
{
    uint32_t value = 0;
    // BlockOf does not look at bit 31: 0x80010000 would peek into block 1, so pass block ids only.
    if (CParameterData* block = BlockOf(id))
        block->PeekRawValue(id, value);
    return value;
}

void CDriveParameterStore::ResetPairedFields()
{
    for (const auto& [delayId, actionId] : drive_parameter_store::kFaultHandlerPairs) {
        // The low half of each id is the field's position in its block: the first pair joins
        // delays[0x17] with actions[0x1F]. A delay of 0x8005 clears both, while 0x0005 leaves both
        // alone. Clearing the delay also clears its bit 15, so a second call changes nothing.
        uint32_t& delay = faultHandlerDelayParamData.delays[delayId & 0xFFFF];
        if ((delay & 0x8000) == 0)
            continue;
        faultHandlerParamData.actions[actionId & 0xFFFF] = 0;
        delay = 0;
    }
}

void CDriveParameterStore::BroadcastResetValues(uint32_t flag, uint32_t)
{
    // Walks the blocks only; the views in viewTable get no reset from here.
    for (CParameterData* block : blockTable)
        if (block != nullptr)
            block->ResetValues(flag);
}

void CDriveParameterStore::UpdateDerivedValues()
{
    // Both getters are called for the repair they make to the stored speed, not for their results,
    // so they must not be dropped as unused.
    storedMotorData.GetMaximumSpeed();
    storedMotorData2.GetMaximumSpeedUnits();
    // Motor type 7 still gives 0x102; type 8 and above give 0x802.
    storedUserUnits.motorPageVelocityDistanceAndTime = currentLoopControlData.motorType < 8 ? 0x102 : 0x802;
}

void CDriveParameterStore::SetOrvaneSettings(std::string text)
{
    {
        // The text is kept even when no interval can be read from it. The lock ends with this
        // scope because the link must not be called under it.
        std::lock_guard guard(storeLock);
        orvaneSettings = text;
    }
    // The sixth field is the spooler polling interval ("-0 -COM1 -9600 -50
    // -20 -20 -c:\"). A text without it, or with a field that is not a
    // positive decimal number, leaves the interval as it is.
    std::vector<std::string> fields;
    // Skips the dash of the first field, which has no space before it to split on.
    std::size_t start = text.starts_with('-') ? 1 : 0;
    // A start equal to the size is allowed: a text ending in " -" yields an empty last field.
    while (start <= text.size()) {
        // Only a space followed by a dash separates fields, so a lone dash or space stays inside
        // its field: "-a-b -c d" gives "a-b" and "c d".
        const std::size_t next = text.find(" -", start);
        fields.push_back(text.substr(start, next == std::string::npos ? std::string::npos : next - start));
        if (next == std::string::npos)
            break;
        start = next + 2;
    }
    if (fields.size() < 6)
        return;
    // The default text splits into 0, COM1, 9600, 50, 20, 20 and c:\, so index 5 holds 20.
    const std::string& field = fields[5];
    int32_t interval = 0;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), interval);
    // Comparing the end refuses trailing characters as in "20ms"; a number too large for 32 bits
    // sets the error, and "--5" fails as not positive.
    if (error != std::errc{} || end != field.data() + field.size() || interval <= 0)
        return;
    // The pointer is loaded once, so the null test and the call use the same link even if it is
    // detached in between.
    if (IStoreLink* link = link_.load())
        link->SetSpoolerPollingInterval(interval);
}

std::string CDriveParameterStore::GetOrvaneSettings() const
{
    std::lock_guard guard(storeLock);
    // The returned copy is made before the guard is released, so a concurrent SetOrvaneSettings
    // cannot change it halfway.
    return orvaneSettings;
}
