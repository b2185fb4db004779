/*
 * Shows a PDF held in memory as a column of pages fitted to the width. The widget belongs to the
 * parent it is created under and the VueQt object to the caller, so either can go first. The
 * document and its buffer are children of the widget, and a successful load is reported at most
 * once.
 */
#include "apercu/vue_pdf.h"

#include <QBuffer>
#include <QPdfDocument>
#include <QPdfView>
#include <QPointer>

namespace {

// The pages through Qt Pdf's view.
class VueQt final : public apercu::VuePdf {
public:
    explicit VueQt(QWidget* parent) : vue_(new QPdfView(parent)) {
        vue_->setPageMode(QPdfView::PageMode::MultiPage);
        vue_->setZoomMode(QPdfView::ZoomMode::FitToWidth);
        vue_->setPageSpacing(8);
        document_ = new QPdfDocument(vue_);
        tampon_ = new QBuffer(vue_);
    }
    ~VueQt() override {
        // The view reads the document while it is destroyed: detach it first.
        if (vue_) vue_->setDocument(nullptr);
    }

    QWidget* widget() override { return vue_; }

    void charger(const QByteArray& octets, std::function<void(int, QSizeF)> pret,
                 std::function<void()> echec) override {
        if (!vue_) return;
        tampon_->setData(octets);
        tampon_->open(QIODevice::ReadOnly);
        // Runs from the signal and again straight after the load; pret_ keeps the second run from
        // reporting twice.
        auto prendre = [this, pret] {
            if (pret_ || document_->status() != QPdfDocument::Status::Ready) return;
            pret_ = true;
            vue_->setDocument(document_);
            const int pages = document_->pageCount();
            if (pret) pret(pages, pages > 0 ? document_->pagePointSize(0) : QSizeF());
        };
        // Connected before the load, so that a status change during load() is not missed.
        QObject::connect(document_, &QPdfDocument::statusChanged, &contexte_, [prendre, echec](QPdfDocument::Status s) {
            if (s == QPdfDocument::Status::Error && echec) echec();
            prendre();
        });
        document_->load(tampon_);
        prendre();
    }

private:
    // Turns null when the parent deletes the widget; document_ and tampon_ are gone by then too,
    // so charger tests it before using them.
    QPointer<QPdfView> vue_;
    QPdfDocument* document_ = nullptr;
    QBuffer* tampon_ = nullptr;
    bool pret_ = false;
    // Receives the document's signals; goes with this view, before the document (a child of the widget).
    QObject contexte_;
};

}  // namespace

extern "C" __attribute__((visibility("default"))) apercu::VuePdf* tolvane_vue_pdf_creer(QWidget* parent) {
    return new VueQt(parent);
}
