#pragma once
// TViewerMedia: the viewer's media player: sound and video through Qt
// Multimedia, the video shown on the panel it is given, with the buttons
// play, pause, stop, next and previous (the end and the start of the
// clip), step and back (one second forward and back). A file that Qt
// cannot play, or a system without media support, is told in a line of
// text under the buttons.

#include <QString>
#include <QWidget>

class QAudioOutput;
class QLabel;
class QMediaPlayer;
class QPushButton;
class QVideoWidget;

class TViewerMedia : public QWidget {
    Q_OBJECT
public:
    // `videoPanel` receives the video surface when a file is first opened.
    TViewerMedia(QWidget* videoPanel, QWidget* parent = nullptr);
    ~TViewerMedia() override;

    // Opens the file (it does not start playing).
    void Open(const QString& path);
    // Stops playing (the file stays open).
    void Stop();
    // Stops playing and lets go of the file.
    void Close();

    QString FileName() const { return m_fileName; }
    // The message about a file that cannot be played ("" while none).
    QString ErrorText() const { return m_errorText; }
    QMediaPlayer* Player() const { return m_player; }
    QPushButton* Button(const QString& name) const;

    static constexpr qint64 kStepMilliseconds = 1000;

private:
    void ensurePlayer();
    void showError(const QString& text);
    void updateButtons();

    QWidget* m_videoPanel;
    QMediaPlayer* m_player = nullptr;
    QAudioOutput* m_audio = nullptr;
    QVideoWidget* m_video = nullptr;
    QLabel* m_message = nullptr;
    QString m_fileName;
    QString m_errorText;
    QPushButton* m_play = nullptr;
    QPushButton* m_pause = nullptr;
    QPushButton* m_stop = nullptr;
    QPushButton* m_next = nullptr;
    QPushButton* m_previous = nullptr;
    QPushButton* m_step = nullptr;
    QPushButton* m_back = nullptr;
};
