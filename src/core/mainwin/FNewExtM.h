#pragma once
// TFormNewExtMod: the dialog that edits an external module: how its path is
// taken (relative to the project's folder, to the program's, or absolute),
// the path (chosen with "..."), the function of a library or the
// parameters of a program, and the object's name and description.

#include "core/childwin/FDlgVoid.h"
#include "core/mainwin/ExtModule.h"

#include <functional>

class QComboBox;
class QIODevice;
class QLabel;
class QLineEdit;
class QPushButton;
class TPatternPanel;

class TFormNewExtMod : public TFormNVXDialogVoid {
    Q_OBJECT
public:
    TFormNewExtMod(const QString& projectFolder, const QString& programFolder, QWidget* parent = nullptr);

    QComboBox* CBPathRel() const { return m_pathRel; }
    QLineEdit* EditModPath() const { return m_path; }
    QPushButton* BtnOpenMod() const { return m_open; }
    QLabel* LabelFunc() const { return m_labelFunc; }
    QLineEdit* EditFunc() const { return m_func; }
    QLineEdit* EditName() const { return m_name; }
    QLineEdit* EditDesc() const { return m_desc; }
    QPushButton* BtnOk() const { return m_ok; }
    TPatternPanel* PanelClient() const { return m_panel; }

    // Why a typed name cannot be used ("" when it can); may be empty.
    std::function<QString(const QString& name)> NameCheck;

    // Reads the three lines from the stream's position (an empty stream
    // leaves the defaults); writes them.
    void LoadDefinition(QIODevice& stream);
    void SaveDefinition(QIODevice& stream) const;
    TExternalModuleDef Definition() const;

    void BtnOpenModClick();
    void CBPathRelChange();
    void accept() override;

private:
    void updateFunctionLabel();

    QString m_projectFolder;
    QString m_programFolder;
    TPatternPanel* m_panel = nullptr;
    QComboBox* m_pathRel = nullptr;
    QLineEdit* m_path = nullptr;
    QPushButton* m_open = nullptr;
    QLabel* m_labelFunc = nullptr;
    QLineEdit* m_func = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_desc = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};
