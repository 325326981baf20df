#include "platform/controls/ControlTypes.h"

#include <QString>
#include <optional>

const TEnumInfo kAlignInfo{QStringLiteral("TAlign"),
                           {"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient"}};
const TEnumInfo kAnchorsInfo{QStringLiteral("TAnchorKind"), {"akLeft", "akTop", "akRight", "akBottom"}};
const TEnumInfo kAlignmentInfo{QStringLiteral("TAlignment"),
                               {"taLeftJustify", "taRightJustify", "taCenter"}};
// TLeftRight values equal taLeftJustify and taRightJustify, so it reuses those two names.
const TEnumInfo kLeftRightInfo{QStringLiteral("TLeftRight"), {"taLeftJustify", "taRightJustify"}};
const TEnumInfo kTextLayoutInfo{QStringLiteral("TTextLayout"), {"tlTop", "tlCenter", "tlBottom"}};
const TEnumInfo kBevelCutInfo{QStringLiteral("TBevelCut"), {"bvNone", "bvLowered", "bvRaised", "bvSpace"}};
const TEnumInfo kBorderStyleInfo{QStringLiteral("TBorderStyle"), {"bsNone", "bsSingle"}};
// The enumerators carry an fbs prefix, but the names written are the bs ones, with index i
// matching value i.
const TEnumInfo kFormBorderStyleInfo{
    QStringLiteral("TFormBorderStyle"),
    {"bsNone", "bsSingle", "bsSizeable", "bsDialog", "bsToolWindow", "bsSizeToolWin"}};
const TEnumInfo kFormStyleInfo{QStringLiteral("TFormStyle"),
                               {"fsNormal", "fsMDIChild", "fsMDIForm", "fsStayOnTop"}};
const TEnumInfo kPositionInfo{QStringLiteral("TPosition"),
                              {"poDesigned", "poDefault", "poDefaultPosOnly", "poDefaultSizeOnly",
                               "poScreenCenter", "poDesktopCenter", "poMainFormCenter",
                               "poOwnerFormCenter"}};
const TEnumInfo kWindowStateInfo{QStringLiteral("TWindowState"),
                                 {"wsNormal", "wsMinimized", "wsMaximized"}};
const TEnumInfo kScrollStyleInfo{QStringLiteral("TScrollStyle"),
                                 {"ssNone", "ssHorizontal", "ssVertical", "ssBoth"}};
const TEnumInfo kCheckBoxStateInfo{QStringLiteral("TCheckBoxState"),
                                   {"cbUnchecked", "cbChecked", "cbGrayed"}};
const TEnumInfo kEditCharCaseInfo{QStringLiteral("TEditCharCase"),
                                  {"ecNormal", "ecUpperCase", "ecLowerCase"}};

namespace {
struct CursorName {
    int value;
    const char* name;
};
// Both lookups search linearly, so the entries need no order; -5 and any positive custom cursor
// number have no entry.
constexpr CursorName kCursorNames[] = {
    {crDefault, "crDefault"},   {crNone, "crNone"},         {crArrow, "crArrow"},
    {crCross, "crCross"},       {crIBeam, "crIBeam"},       {crSizeNESW, "crSizeNESW"},
    {crSizeNS, "crSizeNS"},     {crSizeNWSE, "crSizeNWSE"}, {crSizeWE, "crSizeWE"},
    {crUpArrow, "crUpArrow"},   {crHourGlass, "crHourGlass"}, {crDrag, "crDrag"},
    {crNoDrop, "crNoDrop"},     {crHSplit, "crHSplit"},     {crVSplit, "crVSplit"},
    {crMultiDrag, "crMultiDrag"}, {crSQLWait, "crSQLWait"}, {crNo, "crNo"},
    {crAppStart, "crAppStart"}, {crHelp, "crHelp"},         {crHandPoint, "crHandPoint"},
    {crSizeAll, "crSizeAll"},
};
} // namespace

const TIdentMap kCursorIdents{
    [](int value) -> std::optional<QString> {
        // Value to name: crDrag (-12) gives crDrag, and a number with no entry, such as 1, gives
        // nullopt.
        for (const auto& c : kCursorNames)
            if (c.value == value)
                return QString::fromLatin1(c.name);
        return std::nullopt;
    },
    [](const QString& name) -> std::optional<int> {
        // Name to value, ignoring case: crarrow and CRARROW both give -2; an unknown name gives
        // nullopt.
        for (const auto& c : kCursorNames)
            if (name.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0)
                return c.value;
        return std::nullopt;
    },
};

const TEnumInfo kBiDiModeInfo{QStringLiteral("TBiDiMode"),
                              {"bdLeftToRight", "bdRightToLeft", "bdRightToLeftNoAlign",
                               "bdRightToLeftReadingOnly"}};
// dkDrag and dkDock are indexes 0 and 1, matching TDragKind, which DragKind keeps as a plain int.
const TEnumInfo kDragKindInfo{QStringLiteral("TDragKind"), {"dkDrag", "dkDock"}};
const TEnumInfo kDragModeInfo{QStringLiteral("TDragMode"), {"dmManual", "dmAutomatic"}};
