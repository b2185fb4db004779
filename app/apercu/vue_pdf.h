#pragma once
// The pages of a PDF on screen as a library of its own, data/apercu.so, loaded when the first preview
// opens: it is the one piece linked to Qt Pdf, so the program starts without it. Only this header is
// shared with it.

#include <QByteArray>
#include <QSizeF>
#include <QWidget>

#include <functional>

namespace apercu {

class VuePdf {
public:
    virtual ~VuePdf() = default;
    // The pages one under the other, fitted to the width; owned by the parent given at creation.
    virtual QWidget* widget() = 0;
    // Reads the document. `pret` gets the page count and the first page's size in points once the
    // pages can be shown; `echec` runs when the bytes are no readable PDF. Both on the UI thread,
    // possibly before `charger` returns.
    virtual void charger(const QByteArray& octets, std::function<void(int pages, QSizeF premiere)> pret,
                         std::function<void()> echec) = 0;
};

}  // namespace apercu

// The library's one export: a new view whose widget is a child of `parent`, owned by the caller.
extern "C" {
using VuePdfCreer = apercu::VuePdf* (*)(QWidget* parent);
}
#define TOLVANE_VUE_PDF_CREER "tolvane_vue_pdf_creer"
