/*
 * Builds a fixed-size modal information dialog entirely in code: a title, a painted emblem, the
 * maker's lines, two link labels, a file-version line and a panel of system-information rows.
 * build() creates every widget with absolute pixel geometry and keeps pointers to the value
 * labels. Each time the dialog is shown, showEvent calls FormShow, which fills those labels from
 * the TSystemInformation the dialog owns. That object is either passed to the second constructor
 * or created by the first. The OK button accepts the dialog.
 */
#include "core/sysinfo/Fabout.h"

#include "core/DialogBorder.h"

#include "core/sysinfo/Sysinfo.h"
#include "core/sysinfo/URLLabel.h"

#include <QFrame>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

const QString TAboutBox::kMakerName = QStringLiteral("Veltrano Software");
const QString TAboutBox::kMakerMail = QStringLiteral("info@veltrano.example");
const QString TAboutBox::kMakerWeb = QStringLiteral("www.veltrano.example");

namespace {
constexpr int kWidth = 440;
constexpr int kHeight = 420;

// The families are tried in order. The size is set in pixels to match the fixed pixel geometry
// used throughout.
QFont dialogFont()
{
    QFont f;
    f.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans")});
    f.setPixelSize(11);
    return f;
}
} // namespace

// Delegates to the other constructor with a newly created system-information object.
TAboutBox::TAboutBox(QWidget* parent) : TAboutBox(std::make_unique<TSystemInformation>(), parent) {}

TAboutBox::TAboutBox(std::unique_ptr<TSystemInformation> info, QWidget* parent)
    : QDialog(parent), m_sysInfo(std::move(info))
{
    m_sysInfo->SetName(QStringLiteral("SysInfo"));
    build();
}

TAboutBox::~TAboutBox() = default;

// Every label gets an object name and fixed geometry. Vertical centring is always added to the
// caller's horizontal alignment.
QLabel* TAboutBox::label(const char* name, const QString& text, const QRect& where, Qt::Alignment align)
{
    auto* l = new QLabel(text, this);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(where);
    l->setAlignment(align | Qt::AlignVCenter);
    return l;
}

void TAboutBox::build()
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About"));
    setFont(dialogFont());
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, Qt::black);
    setPalette(pal);
    ApplyDialogBorder(*this);
    // The size is fixed because every child is placed at absolute coordinates derived from kWidth
    // and kHeight.
    setFixedSize(kWidth, kHeight);
    setModal(true);

    QLabel* title = label("Label16", QStringLiteral("Quarvel v1.0"), QRect(0, 8, kWidth, 36), Qt::AlignHCenter);
    QFont titleFont;
    titleFont.setFamilies({QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif")});
    titleFont.setPixelSize(27);
    titleFont.setBold(true);
    titleFont.setItalic(true);
    title->setFont(titleFont);
    title->setStyleSheet(QStringLiteral("color: navy"));

    auto* image = new QLabel(this);
    image->setObjectName(QStringLiteral("Image2"));
    // Centred horizontally: (440 - 64) / 2 = 188.
    image->setGeometry((kWidth - 64) / 2, 48, 64, 64);
    image->setScaledContents(true);
    // The emblem is painted at 128 pixels and scaled down to fit the 64-pixel label.
    image->setPixmap(Emblem(128));

    QLabel* maker = label("Label12", kMakerName, QRect(0, 118, kWidth, 18), Qt::AlignHCenter);
    QFont makerFont = font();
    makerFont.setPixelSize(13);
    makerFont.setBold(true);
    maker->setFont(makerFont);
    label("Label6", QStringLiteral("Database workbench and report viewer"), QRect(0, 136, kWidth, 15),
          Qt::AlignHCenter);
    label("Label11", QStringLiteral("E-mail: ") + kMakerMail, QRect(0, 151, kWidth, 15), Qt::AlignHCenter);
    label("Label10", QStringLiteral("Web: ") + kMakerWeb, QRect(0, 166, kWidth, 15), Qt::AlignHCenter);

    auto* contact = new TURLLabel();
    contact->setParent(this);
    contact->SetName(QStringLiteral("URLLabel1"));
    contact->SetCaption(QStringLiteral("Contact Veltrano"));
    contact->SetURL(kMakerMail);
    // The link font starts from the label's current font. It then changes the name, height and
    // colour and is set to underline only.
    TFont normal(*contact->Font());
    normal.SetName(QStringLiteral("Liberation Sans"));
    normal.SetHeight(-11);
    normal.SetColor(clNavy);
    normal.SetStyle({fsUnderline});
    // The second font differs only in colour.
    TFont shine(normal);
    shine.SetColor(clBlue);
    contact->SetShineFont(shine);
    contact->SetNormFont(normal);
    contact->SetTransparent(true);
    contact->SetAlignment(taCenter);
    // The two links sit symmetrically around the middle (220). The first spans 70 to 200 and the
    // second 240 to 370, leaving 40 pixels between them.
    contact->SetBounds(kWidth / 2 - 150, 186, 130, 16);
    contact->show();

    auto* home = new TURLLabel();
    home->setParent(this);
    home->SetName(QStringLiteral("URLLabel2"));
    home->SetCaption(QStringLiteral("Veltrano Home"));
    home->SetURL(kMakerWeb);
    // The second link reuses both fonts with only their colours changed, so the size and underline
    // carry over.
    normal.SetColor(clMaroon);
    shine.SetColor(clRed);
    home->SetShineFont(shine);
    home->SetNormFont(normal);
    home->SetTransparent(true);
    home->SetAlignment(taCenter);
    home->SetBounds(kWidth / 2 + 20, 186, 130, 16);
    home->show();

    // Stays empty until FormShow sets the file version.
    m_labelFileVers = label("LabelFileVers", QString(), QRect(0, 208, kWidth, 16), Qt::AlignHCenter);

    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("PanelInfo"));
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setFrameShadow(QFrame::Sunken);
    panel->setGeometry(10, 230, kWidth - 20, 140);
    struct Row {
        const char* captionName;
        const char* caption;
        const char* valueName;
        QLabel** value;
    };
    // Each row stores the address of the member pointer, so the loop below fills m_labelSystem
    // through m_labelOwner.
    const Row rows[] = {
        {"Label1", "Operative System:", "LabelSystem", &m_labelSystem},
        {"Label2", "Processor:", "LabelCPU", &m_labelCPU},
        {"Label3", "Total Memory:", "LabelRAM", &m_labelRAM},
        {"Label4", "Free:", "LabelAvail", &m_labelAvail},
        {"Label5", "Swap File:", "LabelSwap", &m_labelSwap},
        {"Label7", "Organization:", "LabelSociety", &m_labelSociety},
        {"Label8", "User Name:", "LabelOwner", &m_labelOwner},
    };
    QFont bold = font();
    bold.setBold(true);
    // Rows are 18 pixels apart from y = 6. The seventh row starts at 114 and ends at 130, inside
    // the panel's 140-pixel height.
    int y = 6;
    for (const Row& row : rows) {
        auto* caption = new QLabel(QString::fromLatin1(row.caption), panel);
        caption->setObjectName(QString::fromLatin1(row.captionName));
        caption->setGeometry(4, y, 100, 16);
        caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto* value = new QLabel(panel);
        value->setObjectName(QString::fromLatin1(row.valueName));
        // The value column starts at 110 and is 420 - 116 = 304 wide, so it ends 6 pixels inside
        // the panel's right edge.
        value->setGeometry(110, y, panel->width() - 116, 16);
        value->setFont(bold);
        *row.value = value;
        y += 18;
    }

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("BtnOk"));
    ok->setDefault(true);
    // Centred at x = (440 - 75) / 2 = 182, 38 pixels above the bottom edge.
    ok->setGeometry((kWidth - 75) / 2, kHeight - 38, 75, 25);
    connect(ok, &QPushButton::clicked, this, [this] { OKButtonClick(); });
}

// Reads every value afresh each time the dialog is shown. It relies on build() having set all
// eight label pointers.
void TAboutBox::FormShow()
{
    const TSystemInformation& info = *m_sysInfo;
    m_labelSystem->setText(info.SystemLine());
    m_labelCPU->setText(info.CPU());
    m_labelRAM->setText(info.TotalMemory());
    m_labelAvail->setText(info.AvailMemory());
    m_labelSwap->setText(info.SwapMemory());
    m_labelSociety->setText(info.Organisation());
    m_labelOwner->setText(info.Owner());
    m_labelFileVers->setText(QStringLiteral("File Version: ") + info.FileVersion());
}

void TAboutBox::OKButtonClick()
{
    accept();
}

void TAboutBox::showEvent(QShowEvent* e)
{
    // The labels are filled before the base class handles the show.
    FormShow();
    QDialog::showEvent(e);
}

// Paints in a 64-unit coordinate space scaled to `size`, so any size draws the same picture. For
// example, 128 gives a scale of 2.
QPixmap TAboutBox::Emblem(int size)
{
    // A teal tile holding a white ring with a tail (the initial) over
    // three rising bars: data turned into reports.
    QPixmap pm(size, size);
    // Filling with transparent keeps the corners outside the rounded tile see-through.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.scale(size / 64.0, size / 64.0);
    QLinearGradient tile(0, 0, 64, 64);
    tile.setColorAt(0, QColor(0, 150, 150));
    tile.setColorAt(1, QColor(0, 80, 110));
    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(2, 2, 60, 60), 12, 12);
    p.fillPath(rounded, tile);
    p.setBrush(QColor(255, 200, 60));
    p.setPen(Qt::NoPen);
    // The three bars are 8 wide with their bottoms at 52 and heights of 12, 20 and 28.
    p.drawRect(QRectF(14, 40, 8, 12));
    p.drawRect(QRectF(26, 32, 8, 20));
    p.drawRect(QRectF(38, 24, 8, 28));
    p.setBrush(Qt::NoBrush);
    // The ring and its tail are drawn after the bars, so they lie on top of them.
    p.setPen(QPen(Qt::white, 5, Qt::SolidLine, Qt::RoundCap));
    p.drawEllipse(QRectF(12, 8, 34, 34));
    p.drawLine(QPointF(38, 34), QPointF(52, 50));
    return pm;
}
