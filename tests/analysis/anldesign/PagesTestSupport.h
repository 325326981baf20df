#pragma once
// Driving an inspector page as a user would: its controls found by their
// published names, a page made through the registry as an inspector makes
// it, and the user's acts on them.

#include "DesignerTestHost.h"
#include "analysis/anldesign/CommonPages.h"
#include "analysis/anldesign/PageParts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>
#include <memory>

// The page `pageName` of `inspector`, made through the registry.
inline std::unique_ptr<TInspectorPage> MakePage(TInspectorTestHost& host, const QString& inspector,
                                                const QString& pageName)
{
    registerCommonPages();
    const TInspectorPageFactory factory = InspectorPageFactory(inspector, pageName);
    if (!factory)
        return nullptr;
    return std::unique_ptr<TInspectorPage>(factory(host, nullptr));
}

template <class W>
W* Child(const QWidget& page, const QString& name)
{
    W* widget = page.findChild<W*>(name);
    EXPECT_NE(widget, nullptr) << name.toStdString();
    return widget;
}

// The user types a whole new text.
inline void Type(const QWidget& page, const QString& edit, const QString& text)
{
    if (auto* e = Child<QLineEdit>(page, edit))
        e->setText(text);
}

// The user picks the item with this text.
inline void Pick(const QWidget& page, const QString& list, const QString& item)
{
    if (auto* l = Child<QComboBox>(page, list)) {
        const int index = l->findText(item);
        ASSERT_GE(index, 0) << item.toStdString();
        l->setCurrentIndex(index);
    }
}

inline void Click(const QWidget& page, const QString& button)
{
    if (auto* b = Child<QAbstractButton>(page, button))
        b->click();
}

inline QStringList Items(const QWidget& page, const QString& list)
{
    QStringList texts;
    if (auto* l = Child<QComboBox>(page, list))
        for (int i = 0; i < l->count(); ++i)
            texts << l->itemText(i);
    return texts;
}
