/*
 * Builds a row of seven disabled buttons and a hidden message line, and makes the media player,
 * audio output and video surface only on the first Open. Open, Close and the player's signals all
 * end in updateButtons. It enables buttons from three facts: a source is set, no error text is
 * held, and the playback state; the four seek buttons also need a seekable clip. Errors reach
 * m_errorText and the message label through showError or Open's own check, and only Open clears
 * them.
 */
#include "core/viewer/MediaView.h"

#include <QAudioOutput>
#include <QHBoxLayout>
#include <QLabel>
#include <QMediaPlayer>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <QVideoWidget>

namespace {

// Qt 6.4 plays through GStreamer on Linux by default, and its player
// crashes while being made when the GStreamer base plugins are missing,
// which nothing installs along with Qt. The FFmpeg libraries, on the other
// hand, come with Qt Multimedia itself. A backend the user chose keeps
// its place. (Read once, when the first player is made.)
void chooseMediaBackend()
{
    // A variable that is set but empty also counts as the user's choice and is left alone.
    if (!qEnvironmentVariableIsSet("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");
}

} // namespace

TViewerMedia::TViewerMedia(QWidget* videoPanel, QWidget* parent) : QWidget(parent), m_videoPanel(videoPanel)
{
    setObjectName(QStringLiteral("MediaPlayer"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, 4, 4, 4);
    auto* row = new QHBoxLayout;
    // Each button starts disabled and goes into the row in the order it is made; its object name
    // is what Button() looks up.
    auto button = [this, row](const char* name, const QString& text, QStyle::StandardPixmap icon) {
        auto* b = new QPushButton(style()->standardIcon(icon), text, this);
        b->setObjectName(QLatin1String(name));
        b->setEnabled(false);
        row->addWidget(b);
        return b;
    };
    m_play = button("BtnPlay", tr("Play"), QStyle::SP_MediaPlay);
    m_pause = button("BtnPause", tr("Pause"), QStyle::SP_MediaPause);
    m_stop = button("BtnStop", tr("Stop"), QStyle::SP_MediaStop);
    m_next = button("BtnNext", tr("Next"), QStyle::SP_MediaSkipForward);
    m_previous = button("BtnPrev", tr("Previous"), QStyle::SP_MediaSkipBackward);
    m_step = button("BtnStep", tr("Step"), QStyle::SP_MediaSeekForward);
    m_back = button("BtnBack", tr("Back"), QStyle::SP_MediaSeekBackward);
    row->addStretch();
    column->addLayout(row);
    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("LabelMediaMessage"));
    m_message->setWordWrap(true);
    m_message->hide();
    column->addWidget(m_message);

    // These handlers use m_player directly, which relies on the buttons: a disabled button sends
    // no clicked signal, and updateButtons enables none until Open has made the player and set a
    // source.
    connect(m_play, &QPushButton::clicked, this, [this] { m_player->play(); });
    connect(m_pause, &QPushButton::clicked, this, [this] { m_player->pause(); });
    connect(m_stop, &QPushButton::clicked, this, [this] { m_player->stop(); });
    connect(m_next, &QPushButton::clicked, this, [this] { m_player->setPosition(m_player->duration()); });
    connect(m_previous, &QPushButton::clicked, this, [this] { m_player->setPosition(0); });
    connect(m_step, &QPushButton::clicked, this, [this] {
        // Step stops at the end: at 9500 ms of a 10000 ms clip, 9500 + 1000 = 10500 becomes 10000.
        // Back stops at 0 the same way.
        m_player->setPosition(qMin(m_player->position() + kStepMilliseconds, m_player->duration()));
    });
    connect(m_back, &QPushButton::clicked, this,
            [this] { m_player->setPosition(qMax<qint64>(m_player->position() - kStepMilliseconds, 0)); });
}

// Close runs while the player and buttons still exist, because child objects are deleted only
// after this destructor body.
TViewerMedia::~TViewerMedia() { Close(); }

// The player and its video surface are made when the first clip opens, so
// that a viewer that never plays anything never starts the media system.
void TViewerMedia::ensurePlayer()
{
    if (m_player)
        return;
    chooseMediaBackend();
    m_player = new QMediaPlayer(this);
    m_player->setObjectName(QStringLiteral("MediaEngine"));
    m_audio = new QAudioOutput(this);
    m_player->setAudioOutput(m_audio);
    // The surface is a child of the outside panel, not of this widget; a layout is made on the
    // panel only when it has none.
    m_video = new QVideoWidget(m_videoPanel);
    m_video->setObjectName(QStringLiteral("VideoSurface"));
    if (m_videoPanel->layout() == nullptr)
        new QVBoxLayout(m_videoPanel);
    m_videoPanel->layout()->setContentsMargins(0, 0, 0, 0);
    m_videoPanel->layout()->addWidget(m_video);
    m_player->setVideoOutput(m_video);
    connect(m_player, &QMediaPlayer::errorOccurred, this, [this](QMediaPlayer::Error error, const QString& text) {
        // A report of NoError changes nothing.
        if (error != QMediaPlayer::NoError)
            showError(text.isEmpty() ? tr("unknown error") : text);
    });
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
        // The generic message is used only when errorOccurred has not already set a more specific
        // one.
        if (status == QMediaPlayer::InvalidMedia && ErrorText().isEmpty())
            showError(tr("the format is not supported"));
        updateButtons();
    });
    connect(m_player, &QMediaPlayer::playbackStateChanged, this, &TViewerMedia::updateButtons);
    connect(m_player, &QMediaPlayer::seekableChanged, this, &TViewerMedia::updateButtons);
}

void TViewerMedia::Open(const QString& path)
{
    ensurePlayer();
    // The previous clip is stopped first so that it does not keep playing, and the old error is
    // cleared so that updateButtons can treat the new file as loaded.
    m_player->stop();
    m_errorText.clear();
    m_message->clear();
    m_message->hide();
    m_fileName = path;
    // No source is set here, and the non-empty error text keeps every button disabled, because
    // updateButtons requires it to be empty.
    if (!m_player->isAvailable()) {
        m_errorText = tr("Sound and video cannot be played: no media support is available on this system.");
        m_message->setText(m_errorText);
        m_message->show();
    } else {
        m_player->setSource(QUrl::fromLocalFile(path));
    }
    updateButtons();
}

void TViewerMedia::Stop()
{
    if (m_player)
        m_player->stop();
}

void TViewerMedia::Close()
{
    if (m_player) {
        m_player->stop();
        // An empty QUrl lets go of the file, and an empty source makes updateButtons disable every
        // button.
        m_player->setSource(QUrl());
    }
    updateButtons();
}

void TViewerMedia::showError(const QString& text)
{
    // The text is stored before updateButtons runs, since the loaded test needs it to be empty.
    m_errorText = tr("This file cannot be played: %1").arg(text);
    m_message->setText(m_errorText);
    m_message->show();
    updateButtons();
}

QPushButton* TViewerMedia::Button(const QString& name) const { return findChild<QPushButton*>(name); }

void TViewerMedia::updateButtons()
{
    // Example: a seekable clip that is playing enables Pause, Stop and the four seek buttons; once
    // it stops, Play and the seek buttons stay enabled and Stop is disabled.
    const bool loaded = m_player && !m_player->source().isEmpty() && ErrorText().isEmpty();
    const auto state = m_player ? m_player->playbackState() : QMediaPlayer::StoppedState;
    const bool seekable = loaded && m_player->isSeekable();
    m_play->setEnabled(loaded && state != QMediaPlayer::PlayingState);
    m_pause->setEnabled(loaded && state == QMediaPlayer::PlayingState);
    m_stop->setEnabled(loaded && state != QMediaPlayer::StoppedState);
    for (QPushButton* b : {m_next, m_previous, m_step, m_back})
        b->setEnabled(seekable);
}
