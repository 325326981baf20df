#pragma once
// A form with a pattern-panel client and a few child controls, driven by
// real mouse events on the designer's overlay.

#include "components/designer/DsgnRunT.h"
#include "components/pattern/PatPanel.h"
#include "platform/controls/Form.h"
#include "platform/controls/StdCtrls.h"

#include <gtest/gtest.h>

class DesignerTest : public ::testing::Test {
protected:
    TForm* form = nullptr;
    TPatternPanel* client = nullptr;
    TDesignAtRunTime* designer = nullptr;
    TPanel* box = nullptr;  // columns 40 to 99, rows 40 to 99
    TEdit* edit = nullptr;  // far from the box
    int selects = 0, changes = 0, begins = 0, ends = 0, rights = 0;

    void SetUp() override;
    void TearDown() override;

    TPanel* addPanel(const QString& name, QRect bounds);
    // Starts design on the client with the counters attached.
    void design(bool changeEnabled, int grid = 4);

    QWidget* overlay() const;
    void press(QPoint p, Qt::MouseButton button = Qt::LeftButton);
    void moveTo(QPoint p);
    void release(QPoint p, Qt::MouseButton button = Qt::LeftButton);
    void drag(QPoint from, QPoint to);
};
