/*
 * Keeps, for each registered panel, the width it was last given, and makes the widget's fixed
 * width and visibility follow that number through Apply. Opening a panel first sets the others to
 * 0, then sizes the wanted one, then scrolls it to its top. Entries hold guarded pointers, so a
 * panel deleted elsewhere leaves an entry that lookups and Apply pass over.
 */
#include "platform/SidePanels.h"

#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

void TSidePanels::Register(QWidget* panel, TCloseAction close)
{
    if (!panel)
        return;
    TPanel* p = Find(panel);
    // A panel registered again keeps its place in the order, gets the new close action and is
    // closed.
    if (!p) {
        FPanels.push_back({panel, {}, 0});
        p = &FPanels.back();
    }
    p->Close = std::move(close);
    p->Width = 0;
    Apply(*p);
}

TSidePanels::TPanel* TSidePanels::Find(const QWidget* panel)
{
    // The pointer of a deleted panel reads as null, so a null argument must not match it.
    for (TPanel& p : FPanels)
        if (panel && p.Widget == panel)
            return &p;
    return nullptr;
}

const TSidePanels::TPanel* TSidePanels::Find(const QWidget* panel) const
{
    return const_cast<TSidePanels*>(this)->Find(panel);
}

void TSidePanels::Apply(TPanel& p)
{
    if (!p.Widget)
        return;
    p.Widget->setFixedWidth(p.Width);
    p.Widget->setVisible(p.Width > 0);
}

int TSidePanels::Width(const QWidget* panel) const
{
    const TPanel* p = Find(panel);
    return p ? p->Width : 0;
}

void TSidePanels::SetWidth(QWidget* panel, int width)
{
    TPanel* p = Find(panel);
    if (!p)
        return;
    p->Width = std::max(0, width);
    Apply(*p);
}

void TSidePanels::Open(QWidget* panel, int width)
{
    if (!Find(panel))
        return;
    for (TPanel& p : FPanels) {
        if (p.Widget != panel && p.Width != 0) {
            p.Width = 0;
            Apply(p);
        }
    }
    SetWidth(panel, width);
    ScrollToTop(panel);
}

void TSidePanels::ScrollToTop(QWidget* panel)
{
    if (!panel)
        return;
    QList<QScrollArea*> areas = panel->findChildren<QScrollArea*>();
    if (auto* self = qobject_cast<QScrollArea*>(panel))
        areas.prepend(self);
    for (QScrollArea* a : areas)
        a->verticalScrollBar()->setValue(a->verticalScrollBar()->minimum());
}

void TSidePanels::CloseAll()
{
    for (TPanel& p : FPanels) {
        p.Width = 0;
        Apply(p);
    }
}

QWidget* TSidePanels::OpenPanel() const
{
    for (const TPanel& p : FPanels)
        if (p.Widget && p.Width > 0)
            return p.Widget;
    return nullptr;
}

bool TSidePanels::CloseOpenPanel()
{
    for (TPanel& p : FPanels) {
        if (!p.Widget || p.Width <= 0)
            continue;
        if (p.Close) {
            // The action may register or close panels itself: copy it first.
            const TCloseAction close = p.Close;
            close();
        } else {
            p.Width = 0;
            Apply(p);
        }
        // Nothing may touch p or go on with the loop here: a Register call in the action can move
        // the vector's elements.
        return true;
    }
    return false;
}
