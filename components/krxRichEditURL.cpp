/*
 * Turns off the browser's own navigation and hands each clicked anchor to OnURLClick as a fully
 * percent-encoded string.
 */
#include "components/krxRichEditURL.h"

TRichEditURL::TRichEditURL(QWidget* parent) : QTextBrowser(parent)
{
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setReadOnly(true);
    setUndoRedoEnabled(false);
    connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
        emit OnURLClick(this, url.toString(QUrl::FullyEncoded));
    });
}
