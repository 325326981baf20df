#pragma once
// TAboutBox: the About dialog: the program's title and emblem, the maker's
// name and contact links, the file version and the facts of this computer
// from a TSystemInformation.

#include <QDialog>
#include <memory>

class QLabel;
class QPushButton;
class QFrame;
class TSystemInformation;
class TURLLabel;

class TAboutBox : public QDialog {
public:
    // The maker's name and contact addresses shown by the dialog.
    static const QString kMakerName;
    static const QString kMakerMail;
    static const QString kMakerWeb;

    // Shows the facts of this computer.
    explicit TAboutBox(QWidget* parent = nullptr);
    // Shows the facts of `info` (owned by the dialog).
    TAboutBox(std::unique_ptr<TSystemInformation> info, QWidget* parent = nullptr);
    ~TAboutBox() override;

    TSystemInformation* SysInfo() const { return m_sysInfo.get(); }
    // Fills the labels from SysInfo; runs when the dialog is shown.
    void FormShow();
    // Closes the dialog with OK.
    void OKButtonClick();

    // The program's emblem, drawn at the given size.
    static QPixmap Emblem(int size);

protected:
    void showEvent(QShowEvent* e) override;

private:
    void build();
    QLabel* label(const char* name, const QString& text, const QRect& where, Qt::Alignment align = Qt::AlignLeft);

    std::unique_ptr<TSystemInformation> m_sysInfo;
    QLabel* m_labelFileVers = nullptr;
    QLabel* m_labelSystem = nullptr;
    QLabel* m_labelCPU = nullptr;
    QLabel* m_labelRAM = nullptr;
    QLabel* m_labelAvail = nullptr;
    QLabel* m_labelSwap = nullptr;
    QLabel* m_labelSociety = nullptr;
    QLabel* m_labelOwner = nullptr;
};
