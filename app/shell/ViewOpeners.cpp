/*
 * Answers which view a command opens by looking the command up in one constant table of ranges.
 * The row found carries a choice that tells the caller whether its template number stands as it is
 * or must come from one of the template functions. For those rows the caller passes in the network
 * kind, the dynamics kind or the feature 11 state, since nothing here reads the drive. The
 * functions keep no state, so they may be called in any order.
 */
#include "app/shell/ViewOpeners.h"

namespace view_openers {
namespace {

// The ranges do not overlap, so the order of the rows does not affect a lookup; a new row must
// keep it that way, because the first match wins. Rows with template 0 get their number from the
// function for their choice.
constexpr ViewOpener kOpeners[] = {
    {32807, 32807, Choice::Fixed, 649},
    {32877, 32877, Choice::Fixed, 356},
    {32883, 32883, Choice::RpdoByNetwork, 0},
    {32884, 32884, Choice::TpdoByNetwork, 0},
    {32885, 32885, Choice::PdoEventsByNetwork, 0},
    {32790, 32790, Choice::Fixed, 651},
    {32906, 32906, Choice::Fixed, 345},
    {32907, 32907, Choice::Fixed, 346},
    {1019, 1019, Choice::CurrentLoopByDynamics, 0},
    {32908, 32908, Choice::Fixed, 347},
    {32909, 32909, Choice::Fixed, 348},
    {32914, 32914, Choice::Fixed, 349},
    {32916, 32916, Choice::Fixed, 330},
    {32910, 32910, Choice::Fixed, 344},
    {1022, 1022, Choice::Fixed, 612},
    {1738, 1738, Choice::Fixed, 141},
    {1025, 1025, Choice::Fixed, 338},
    {3370, 3370, Choice::Fixed, 655},
    {1233, 1233, Choice::Fixed, 637},
    {1234, 1234, Choice::Fixed, 638},
    {1235, 1235, Choice::Fixed, 639},
    {1236, 1236, Choice::Fixed, 640},
    {1253, 1253, Choice::Fixed, 303},
    {1254, 1254, Choice::Fixed, 304},
    {1226, 1226, Choice::Fixed, 629},
    {1227, 1227, Choice::Fixed, 630},
    {1228, 1228, Choice::Fixed, 631},
    {1229, 1229, Choice::Fixed, 632},
    {1230, 1230, Choice::TemperatureByFeature11, 0},
    {1231, 1231, Choice::Fixed, 635},
    {3387, 3387, Choice::Fixed, 650},
    {1232, 1232, Choice::Fixed, 636},
    {1057, 1057, Choice::Fixed, 614},
    {1005, 1005, Choice::Fixed, 613},
    {1645, 1645, Choice::Fixed, 627},
    {1632, 1632, Choice::AutoComm, 337},
    {3368, 3368, Choice::Fixed, 657},
    {3386, 3386, Choice::Fixed, 667},
    {32973, 32973, Choice::Fixed, 670},
    {3440, 3455, Choice::Index, 669},
    {1237, 1252, Choice::Sequence, 138},
    {32775, 32775, Choice::Scope, 131},
    {32818, 32818, Choice::Fixed, 217},
};

}  // namespace

std::span<const ViewOpener> ViewOpeners()
{
    return kOpeners;
}

// The pointer leads into the constant table, so it stays valid and must not be freed. Command 1240
// finds the row 1237 to 1252, which makes its sequence number 3. A command outside all ranges
// gives null.
const ViewOpener* FindViewOpener(UINT command)
{
    for (const ViewOpener& opener : kOpeners) {
        if (command >= opener.first && command <= opener.last)
            return &opener;
    }
    return nullptr;
}

// The three network choices share one class because they depend on the same value. The default
// covers the choices that take nothing from the drive model.
int TransferOfChoice(Choice choice)
{
    switch (choice) {
    case Choice::RpdoByNetwork:
    case Choice::TpdoByNetwork:
    case Choice::PdoEventsByNetwork:
        return 27;
    case Choice::CurrentLoopByDynamics:
        return 26;
    case Choice::TemperatureByFeature11:
        return 8;
    default:
        return 0;
    }
}

// Kind 1 gives 641 and kinds 3 to 6 give 644; kind 2, like anything else outside these, has no
// view.
UINT RpdoTemplate(int networkKind)
{
    if (networkKind == 1)
        return 641;
    return networkKind >= 3 && networkKind <= 6 ? 644 : 0;
}

UINT TpdoTemplate(int networkKind)
{
    if (networkKind == 1)
        return 642;
    return networkKind >= 3 && networkKind <= 6 ? 645 : 0;
}

// Unlike the two functions above, kinds 3 to 6 give 0 here.
UINT PdoEventsTemplate(int networkKind)
{
    return networkKind == 1 ? 643 : 0;
}

UINT CurrentLoopTemplate(int dynamicsKind)
{
    if (dynamicsKind == 0)
        return 152;
    return dynamicsKind == 1 || dynamicsKind == 2 ? 628 : 0;
}

// The flag is true when the feature is missing, so a caller that holds "has feature 11" must
// negate it.
UINT TemperatureTemplate(bool lacksFeature11)
{
    return lacksFeature11 ? 633 : 634;
}

}  // namespace view_openers
