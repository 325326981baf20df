#pragma once
// Edit masks in the class library's form, as the masked input box takes
// them: "mask;save;blank", e.g. "!99/99/0000;1;_".
//   0 digit required      9 digit optional       # digit or sign optional
//   L letter required     l letter optional      A letter or digit required
//   a letter or digit opt. C any character req.  c any character optional
//   > upper case after    < lower case after     <> no case change
//   \ next character literal   / date separator   : time separator
//   !  (trim direction: no effect here)          anything else: literal
// The second field "0" leaves literals out of the result (default: kept);
// the third is the character shown in empty places (default "_").

#include <QChar>
#include <QString>

#include "platform/classlib/FormatSettings.h"

struct TQtEditMask {
    QString inputMask;        // QLineEdit::inputMask form, blank included
    bool saveLiterals = true;
    QChar blank{u'_'};
};

TQtEditMask translateEditMask(const QString& mask, const TFormatSettings& settings = FormatSettings());

// The text an edit with that mask gives: `displayText` is the edit's
// shown text (blanks and literals in place). Blanks are dropped, literals
// too when the mask says so.
QString editMaskResult(const QString& displayText, const QString& mask,
                       const TFormatSettings& settings = FormatSettings());
