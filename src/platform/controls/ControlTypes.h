#pragma once
// Value types of the stand-in controls: alignments, anchors, bevels, border
// styles, mouse buttons, shift states, and the event signatures the
// controls publish. The identifiers of the enumerations are part of the
// stored streams (they are written as identifiers), so their names and
// order are those of the platform.

#include "platform/classlib/ClassInfo.h"
#include "platform/classlib/Event.h"

#include <QtGlobal>

class QPainter;

// --- Docking alignment of a control inside its parent ---
enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };
extern const TEnumInfo kAlignInfo;

// --- Anchors: a set of sides whose distance to the parent is kept ---
enum TAnchorKind { akLeft, akTop, akRight, akBottom };
using TAnchors = quint32; // bit i = TAnchorKind i
constexpr TAnchors anchorBit(TAnchorKind k) { return 1u << unsigned(k); }
constexpr TAnchors kDefaultAnchors = (1u << akLeft) | (1u << akTop);
extern const TEnumInfo kAnchorsInfo;

enum TAlignment { taLeftJustify, taRightJustify, taCenter };
extern const TEnumInfo kAlignmentInfo;
enum TLeftRight { lrLeftJustify = taLeftJustify, lrRightJustify = taRightJustify };
extern const TEnumInfo kLeftRightInfo; // taLeftJustify, taRightJustify
enum TTextLayout { tlTop, tlCenter, tlBottom };
extern const TEnumInfo kTextLayoutInfo;

enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };
extern const TEnumInfo kBevelCutInfo;
enum TBorderStyle { bsNone, bsSingle };
extern const TEnumInfo kBorderStyleInfo;

enum TFormBorderStyle { fbsNone, fbsSingle, fbsSizeable, fbsDialog, fbsToolWindow, fbsSizeToolWin };
extern const TEnumInfo kFormBorderStyleInfo; // bsNone, bsSingle, bsSizeable ...
enum TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
extern const TEnumInfo kFormStyleInfo;
enum TPosition {
    poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter,
    poDesktopCenter, poMainFormCenter, poOwnerFormCenter
};
extern const TEnumInfo kPositionInfo;
enum TWindowState { wsNormal, wsMinimized, wsMaximized };
extern const TEnumInfo kWindowStateInfo;

enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };
extern const TEnumInfo kScrollStyleInfo;
enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };
extern const TEnumInfo kCheckBoxStateInfo;
enum TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };
extern const TEnumInfo kEditCharCaseInfo;

// Cursor identifiers (crDefault 0, crArrow -2 ...) as the platform numbers them.
enum TCursor : int {
    crDefault = 0, crNone = -1, crArrow = -2, crCross = -3, crIBeam = -4,
    crSizeNESW = -6, crSizeNS = -7, crSizeNWSE = -8, crSizeWE = -9, crUpArrow = -10,
    crHourGlass = -11, crDrag = -12, crNoDrop = -13, crHSplit = -14, crVSplit = -15,
    crMultiDrag = -16, crSQLWait = -17, crNo = -18, crAppStart = -19, crHelp = -20,
    crHandPoint = -21, crSizeAll = -22,
};
extern const TIdentMap kCursorIdents;

// --- Mouse and keyboard ---
enum TMouseButton { mbLeft, mbRight, mbMiddle };
enum TShiftFlag : quint32 {
    ssShift = 1u << 0, ssAlt = 1u << 1, ssCtrl = 1u << 2,
    ssLeft = 1u << 3, ssRight = 1u << 4, ssMiddle = 1u << 5, ssDouble = 1u << 6,
};
using TShiftState = quint32;

// --- Event signatures ---
using TNotifyEvent = TEvent<TObject*>;
using TMouseEvent = TEvent<TObject*, TMouseButton, TShiftState, int, int>;
using TMouseMoveEvent = TEvent<TObject*, TShiftState, int, int>;
// Key codes are the platform's virtual-key numbers (VK_F1 = 0x70 ...).
using TKeyEvent = TEvent<TObject*, quint16&, TShiftState>;
using TKeyPressEvent = TEvent<TObject*, QChar&>;
// Handlers that paint over a control (Sender, the painter in use).
using TPaintEvent = TEvent<TObject*, QPainter*>;

enum TBiDiMode { bdLeftToRight, bdRightToLeft, bdRightToLeftNoAlign, bdRightToLeftReadingOnly };
extern const TEnumInfo kBiDiModeInfo;
enum TDragKind { dkDrag, dkDock };
extern const TEnumInfo kDragKindInfo;
enum TDragMode { dmManual, dmAutomatic };
extern const TEnumInfo kDragModeInfo;
