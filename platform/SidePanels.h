#pragma once
// The side panels that slide in beside a list: a panel is open while its width is above 0,
// and opening one gives every other registered panel width 0, so one is open at a time.
// A panel of width 0 is also hidden, so its controls can't take the focus.
#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

class TSidePanels {
public:
    using TCloseAction = std::function<void()>;

    // Registers a panel, closed. `close` is how the panel's owner closes it (its button's
    // handler, which also puts its captions back); without one, closing sets width 0.
    // CloseOpenPanel tries the panels in the order they were registered.
    void Register(QWidget* panel, TCloseAction close = {});

    bool IsOpen(const QWidget* panel) const { return Width(panel) > 0; }
    // The width the panel was given (0 for a panel not registered).
    int Width(const QWidget* panel) const;
    // Sets this panel's width only.
    void SetWidth(QWidget* panel, int width);
    // Gives the panel its width and every other panel width 0; the panel shows its top (it
    // may have been left scrolled down for another lot or mode).
    void Open(QWidget* panel, int width);
    // Scrolls the panel, and every scroll area in it, back to the top.
    static void ScrollToTop(QWidget* panel);
    void CloseAll();
    // The first registered panel that is open, or null.
    QWidget* OpenPanel() const;
    // Closes the open panel through its close action; false when none was open.
    bool CloseOpenPanel();

private:
    struct TPanel {
        QPointer<QWidget> Widget;
        TCloseAction Close;
        int Width = 0;
    };
    TPanel* Find(const QWidget* panel);
    const TPanel* Find(const QWidget* panel) const;
    static void Apply(TPanel& p);

    std::vector<TPanel> FPanels;
};
