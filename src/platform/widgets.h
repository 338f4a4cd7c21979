// The Qt widgets that carry the windows: a frame for every top-level window the desktop frames
// (and for dialogs), a surface for every client area. They only show the backing images and
// turn Qt's events into the layer's messages; no window procedure runs from inside them.
#pragma once

#include "platform/wnd.h"

#include <QMenuBar>
#include <QScrollBar>
#include <QWidget>

namespace platform {

class SurfaceWidget : public QWidget {
  public:
    SurfaceWidget(HWND hwnd, QWidget *pParent);
    HWND m_hwnd; // NULL once the window is gone

  protected:
    void paintEvent(QPaintEvent *pEvent) override;
    void mousePressEvent(QMouseEvent *pEvent) override;
    void mouseReleaseEvent(QMouseEvent *pEvent) override;
    void mouseDoubleClickEvent(QMouseEvent *pEvent) override;
    void mouseMoveEvent(QMouseEvent *pEvent) override;
    void keyPressEvent(QKeyEvent *pEvent) override;
    void keyReleaseEvent(QKeyEvent *pEvent) override;
    bool event(QEvent *pEvent) override;
    void leaveEvent(QEvent *pEvent) override;
};

class FrameWidget : public QWidget {
  public:
    FrameWidget(HWND hwnd, Qt::WindowFlags flags);
    HWND m_hwnd;
    QMenuBar *m_pMenuBar = nullptr;
    QScrollBar *m_pVScroll = nullptr;
    QScrollBar *m_pHScroll = nullptr;
    int m_nOwnBorder = 0; // border the layer draws itself for a frame the desktop does not frame

  protected:
    void closeEvent(QCloseEvent *pEvent) override;
    void resizeEvent(QResizeEvent *pEvent) override;
    void moveEvent(QMoveEvent *pEvent) override;
    void changeEvent(QEvent *pEvent) override;
    void keyPressEvent(QKeyEvent *pEvent) override;
    void paintEvent(QPaintEvent *pEvent) override;
    bool event(QEvent *pEvent) override;
};

// Qt key to virtual key; 0 for keys the program has no name for.
UINT virtualKeyOf(int nQtKey);
// And back, for the keys a control's window procedure hands to its Qt control; 0 for none.
int qtKeyOf(UINT uVk);
// A key Qt gave one of the task's widgets becomes a key message for hwnd (the focus window
// takes it). bControl: a dialog control's key, whose text matters even where the key has no
// virtual key of its own (punctuation typed into an edit).
void queueKeyEvent(HWND hwnd, QKeyEvent *pEvent, bool bDown, bool bControl);
// While a control's window procedure hands a key to its Qt control, the key is the control's
// own and is not turned into a message again on its way up the widgets.
bool replayingKey();
struct KeyReplay {
    KeyReplay();
    ~KeyReplay();
};

} // namespace platform
