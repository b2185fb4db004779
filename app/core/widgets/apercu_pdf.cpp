/*
 * Lays a card over a window, builds a PDF for it in the background and shows its pages with
 * buttons to print or save. A build starts in construire(), which takes a new generation number,
 * disables the buttons and runs the builder as a task. The result comes back through charger(),
 * which keeps the bytes in octets_ and passes them to the page view, whose callback swaps the
 * waiting line for the pages. Printing, saving and the caller's actions read octets_ at click
 * time, so they use the latest build. Choosing a variant follows the same path.
 */
#include "core/widgets/apercu_pdf.h"

#include "apercu/vue_pdf.h"
#include "core/theme/app_theme.h"
#include "core/widgets/apparence.h"
#include "core/widgets/barre_message.h"
#include "core/widgets/tache.h"
#include "platform/erreurs.h"
#include "platform/modules.h"
#include "platform/plugins.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A one-line title cut with "…" when the card is too narrow for it.
class TitreCoupe : public QLabel {
public:
    TitreCoupe(const QString& texte, QWidget* parent) : QLabel(parent), complet_(texte) {
        QFont f = font();
        f.setBold(true);
        setFont(f);
        setToolTip(texte);
        setMinimumWidth(40);
        // Ignored keeps the text's own width out of the layout: a long title cannot widen the
        // card, and the setText() in couper() does not feed back into the label's width.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        couper();
    }

protected:
    void resizeEvent(QResizeEvent* e) override {
        QLabel::resizeEvent(e);
        couper();
    }

private:
    // Cuts from complet_, not from the text on show, so letters dropped in a narrow card come back
    // when it widens.
    void couper() { setText(fontMetrics().elidedText(complet_, Qt::ElideRight, std::max(0, width()))); }
    QString complet_;
};

// The page view of data/apercu.so, or why there is none.
std::unique_ptr<apercu::VuePdf> creerVue(QWidget* parent, QString& panne) {
    const modules::Entree e =
        modules::ouvrir(modules::emplacements(QStringLiteral("apercu.so")), TOLVANE_VUE_PDF_CREER);
    // The entry point comes back untyped, so the cast is right only while VuePdfCreer matches the
    // signature the module exports. The unique_ptr takes ownership of the view made here.
    if (e.fonction) return std::unique_ptr<apercu::VuePdf>(reinterpret_cast<VuePdfCreer>(e.fonction)(parent));
    panne = modules::pourquoi(e, QStringLiteral("module d'aperçu"));
    return nullptr;
}

// An empty tooltip falls back to the text, and an empty text gives an icon-only button.
QToolButton* bouton(QWidget* parent, const QIcon& icone, const QString& texte, const QString& infobulle) {
    auto* b = new QToolButton(parent);
    b->setIcon(icone);
    b->setText(texte);
    b->setToolTip(infobulle.isEmpty() ? texte : infobulle);
    b->setToolButtonStyle(texte.isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
    b->setAutoRaise(true);
    b->setEnabled(false);  // until the document is there
    return b;
}

}  // namespace

// The order matters: the actions and pages must exist before construire(), which disables the
// buttons and writes to the waiting label, and carte_ must exist before placer().
ApercuPdf::ApercuPdf(QWidget* fenetre, ConstructeurPdf constructeur, QString nomFichier, QString titre,
                     OptionsApercuPdf options)
    : QWidget(fenetre), nomFichier_(std::move(nomFichier)), titre_(std::move(titre)), options_(std::move(options)) {
    setObjectName(QStringLiteral("ApercuPdf"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::StrongFocus);
    if (!fenetre) {
        setWindowFlag(Qt::Window);
        setWindowTitle(titre_);
    }

    carte_ = new QWidget(this);
    carte_->setObjectName(QStringLiteral("ApercuPdfCarte"));
    carte_->setAutoFillBackground(true);
    auto* couche = new QVBoxLayout(carte_);
    couche->setContentsMargins(12, 10, 12, 12);
    couche->setSpacing(8);

    construireEntete(couche);
    construireActions(couche);
    construirePages(couche);

    // Qt does not resize a child along with its parent, so the filter watches the host window's
    // Resize events and placer() follows them.
    if (parentWidget()) {
        parentWidget()->installEventFilter(this);
    } else {
        // Leaves room for the full card: with the defaults, 720 + 2 * 16 = 752, from which
        // placer() takes the insets off again and gets 720.
        resize(options_.largeurMax + 2 * options_.retrait, 820);
    }
    placer();
    construire(std::move(constructeur));
}

// The icon, the title cut to the card and the close button, over a rule.
void ApercuPdf::construireEntete(QVBoxLayout* couche) {
    auto* entete = new QHBoxLayout;
    auto* icone = new QLabel(carte_);
    icone->setPixmap(
        QIcon::fromTheme(QStringLiteral("application-pdf"), style()->standardIcon(QStyle::SP_FileIcon)).pixmap(20, 20));
    entete->addWidget(icone);
    entete->addWidget(new TitreCoupe(titre_, carte_), 1);
    auto* fermeture = new QToolButton(carte_);
    fermeture->setObjectName(QStringLiteral("ApercuPdfFermer"));
    fermeture->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    fermeture->setToolTip(QStringLiteral("Fermer"));
    fermeture->setAutoRaise(true);
    connect(fermeture, &QToolButton::clicked, this, &ApercuPdf::fermer);
    entete->addWidget(fermeture);
    couche->addLayout(entete);

    auto* separation = new QFrame(carte_);
    separation->setFrameShape(QFrame::HLine);
    separation->setFrameShadow(QFrame::Plain);
    separation->setFixedHeight(1);
    couche->addWidget(separation);
}

// Print, save, the orientation, the variants and the caller's actions, then the state line.
void ApercuPdf::construireActions(QVBoxLayout* couche) {
    auto* actions = new QHBoxLayout;
    if (options_.imprimer) {
        auto* b = bouton(carte_, QIcon::fromTheme(QStringLiteral("document-print")), QStringLiteral("Imprimer"), {});
        b->setObjectName(QStringLiteral("ApercuPdfImprimer"));
        connect(b, &QToolButton::clicked, this, &ApercuPdf::imprimerDocument);
        actions->addWidget(b);
        boutons_.push_back(b);
    }
    if (options_.enregistrer) {
        auto* b = bouton(carte_, style()->standardIcon(QStyle::SP_DialogSaveButton), QStringLiteral("Enregistrer"), {});
        b->setObjectName(QStringLiteral("ApercuPdfEnregistrer"));
        connect(b, &QToolButton::clicked, this, &ApercuPdf::enregistrerDocument);
        actions->addWidget(b);
        boutons_.push_back(b);
    }
    if (options_.orientation) {
        orientation_ = bouton(carte_, QIcon::fromTheme(QStringLiteral("object-rotate-right")), QString(), {});
        orientation_->setObjectName(QStringLiteral("ApercuPdfOrientation"));
        orientation_->setCheckable(true);
        // bouton() chose icon-only because the text was still empty; definirPaysage() below writes
        // the text, which needs this style to show.
        orientation_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        connect(orientation_, &QToolButton::toggled, this, &ApercuPdf::definirPaysage);
        actions->addWidget(orientation_);
        boutons_.push_back(orientation_);
        definirPaysage(false);
    }
    // The first build comes from the constructor's own argument, so this index only says which
    // button starts checked; the caller has to make the two agree.
    variante_ = options_.variante;
    for (qsizetype i = 0; i < options_.variantes.size(); ++i) {
        auto* b = bouton(carte_, QIcon(), options_.variantes.at(i).texte, {});
        b->setObjectName(QStringLiteral("ApercuPdfVariante") + options_.variantes.at(i).texte);
        b->setCheckable(true);
        b->setChecked(i == variante_);
        // clicked, unlike toggled, is not emitted by setChecked(), so choisirVariante() can reset
        // the checks without calling itself.
        connect(b, &QToolButton::clicked, this, [this, i] { choisirVariante(int(i)); });
        actions->addWidget(b);
        // Kept apart from boutons_ because charger() enables the variants again even after a
        // failed build, while boutons_ wait for a document.
        variantes_.push_back(b);
    }
    for (const ActionApercu& a : options_.actions) {
        auto* b = bouton(carte_, a.icone, a.texte, a.infobulle);
        // The action is copied into the lambda, but octets_ is read through this at the click, so
        // the caller gets the bytes of the build then shown.
        connect(b, &QToolButton::clicked, this, [this, a] {
            if (a.action) a.action(window(), octets_);
        });
        actions->addWidget(b);
        boutons_.push_back(b);
    }
    actions->addStretch(1);
    etat_ = new QLabel(carte_);
    etat_->setObjectName(QStringLiteral("ApercuPdfEtat"));
    actions->addWidget(etat_);
    couche->addLayout(actions);
}

// The waiting line until the document is there, then its pages.
void ApercuPdf::construirePages(QVBoxLayout* couche) {
    pile_ = new QStackedWidget(carte_);
    attente_ = new QLabel(QStringLiteral("Génération du PDF..."), pile_);
    attente_->setObjectName(QStringLiteral("ApercuPdfAttente"));
    attente_->setAlignment(Qt::AlignCenter);
    attente_->setWordWrap(true);
    pile_->addWidget(attente_);
    // May be null; the stack then holds only the waiting label, and panneVue_ has the reason that
    // charger() shows.
    vue_ = creerVue(pile_, panneVue_);
    if (vue_) pile_->addWidget(vue_->widget());
    couche->addWidget(pile_, 1);
}

void ApercuPdf::choisirVariante(int i) {
    // The click has already flipped the checkable button, so the checks are first put back to the
    // current variant. Clicking variant 0 while it is shown would otherwise leave it unchecked,
    // since the next line returns early.
    for (qsizetype j = 0; j < variantes_.size(); ++j) variantes_.at(j)->setChecked(j == variante_);
    if (i < 0 || i >= options_.variantes.size() || i == variante_) return;
    variante_ = i;
    for (qsizetype j = 0; j < variantes_.size(); ++j) variantes_.at(j)->setChecked(j == i);
    construire(options_.variantes.at(i).constructeur);
}

// Starts a build and makes the earlier ones stale. The first call uses the view construirePages()
// has just made; later calls replace it.
void ApercuPdf::construire(ConstructeurPdf constructeur) {
    const int generation = ++generation_;
    if (generation > 1 && vue_) {
        // A page view shows one document: another build gets a view of its own.
        const QPointer<QWidget> ancienne = vue_->widget();
        // The page widget may be deleted by the view or left to the stack. It leaves the stack
        // first, then the view goes, and the QPointer is null if the widget went with it, which
        // makes the delete harmless.
        pile_->removeWidget(ancienne);
        vue_.reset();
        delete ancienne.data();
        vue_ = creerVue(pile_, panneVue_);
        if (vue_) pile_->addWidget(vue_->widget());
    }
    // Cleared together with the buttons, so nothing can print or save the former document while
    // the new one is being built.
    pret_ = false;
    octets_.clear();
    for (QWidget* b : boutons_) b->setEnabled(false);
    for (QWidget* b : variantes_) b->setEnabled(false);
    attente_->setText(QStringLiteral("Génération du PDF..."));
    apparence::proprieteStyle(attente_, "echec", false);
    pile_->setCurrentWidget(attente_);
    // The builder lambda runs on the worker thread, so it captures only the builder and no widget.
    // The continuation carries its generation number for charger() to compare.
    tache::lancer(
        this,
        [constructeur = std::move(constructeur)]() -> QByteArray {
            // A document that cannot be built reaches the continuation as the task's failure.
            if (!constructeur) throw ErreurMetier(QStringLiteral("Aucun document à afficher."));
            return constructeur();
        },
        [this, generation](tache::Issue<QByteArray> r) {
            if (r.ok())
                charger(*r, {}, generation);
            else
                charger({}, r.erreur, generation);
        });
}

ApercuPdf::~ApercuPdf() {
    if (parentWidget()) parentWidget()->removeEventFilter(this);
}

QString ApercuPdf::message() const { return pile_->currentWidget() == attente_ ? attente_->text() : etat_->text(); }

// A plug-in given in the options wins over the registered one. The result can be null, which both
// callers check.
tolvane::PdfPrintingPlugin* ApercuPdf::impression() const {
    return options_.impression ? options_.impression : plugins::obtenir<tolvane::PdfPrintingPlugin>();
}

// Covers the parent, then centres the card. In a 1000 x 800 window with the defaults, the width is
// min(720, 968) = 720 and the height 800 - 32 = 768, so the card sits at (140, 16). The floors of
// 100 and 120 win over the insets in a tiny window. setGeometry() leads back here through
// resizeEvent(), and the geometry test stops that loop.
void ApercuPdf::placer() {
    if (parentWidget() && geometry() != parentWidget()->rect()) setGeometry(parentWidget()->rect());
    const int r = options_.retrait;
    const int largeur = std::max(100, std::min(options_.largeurMax, width() - 2 * r));
    int hauteur = height() - 2 * r;
    if (options_.hauteurMax > 0) hauteur = std::min(hauteur, options_.hauteurMax);
    hauteur = std::max(120, hauteur);
    carte_->setGeometry((width() - largeur) / 2, (height() - hauteur) / 2, largeur, hauteur);
}

void ApercuPdf::charger(const QByteArray& octets, const QString& erreur, int generation) {
    // A slower, older build may finish after a newer one has started; its bytes or error must not
    // touch the card.
    if (generation != generation_) return;
    // Whatever came of this build, another variant may be chosen.
    for (QWidget* b : variantes_) b->setEnabled(true);
    // An empty result with no error counts as a failure too. The label gets the full sentence,
    // while echec() carries only the reason.
    if (!erreur.isEmpty() || octets.isEmpty()) {
        const QString texte = erreur.isEmpty() ? QStringLiteral("Le document est vide.") : erreur;
        attente_->setText(QStringLiteral("Erreur lors de la génération du PDF : %1").arg(texte));
        apparence::proprieteStyle(attente_, "echec", true);
        emit echec(texte);
        return;
    }
    octets_ = octets;
    // On this path the buttons come on, but pret_ stays false and pret() is not emitted, so code
    // waiting for that signal must not count on it here.
    if (!vue_) {
        // No pages on screen, but the document is there to print or save.
        attente_->setText(
            QStringLiteral("Aperçu indisponible : %1. Le document peut être imprimé ou enregistré.").arg(panneVue_));
        apparence::proprieteStyle(attente_, "echec", true);
        for (QWidget* b : boutons_) b->setEnabled(true);
        return;
    }
    vue_->charger(
        octets_,
        [this, generation](int pages, QSizeF premiere) {
            // Drops a repeated ready call as well as one from a view whose build has been
            // replaced.
            if (pret_ || generation != generation_) return;
            pret_ = true;
            pages_ = pages;
            premiere_ = premiere;
            // The first page alone decides: 842 x 595 points starts as landscape, 595 x 842 as
            // portrait, and a square page as portrait.
            if (pages > 0) definirPaysage(premiere.width() > premiere.height());
            pile_->setCurrentWidget(vue_->widget());
            for (QWidget* b : boutons_) b->setEnabled(true);
            emit pret();
        },
        [this, generation] {
            // boutons_ are not enabled here, so an unreadable document is not offered for
            // printing; the variants already are, so another build can be chosen.
            if (generation != generation_) return;
            attente_->setText(QStringLiteral("Erreur lors de la génération du PDF : document illisible."));
            emit echec(attente_->text());
        });
}

// Reached both from the switch's toggled signal and from charger(). The blocker keeps setChecked()
// from emitting toggled and coming back in. paysage_ is recorded even when the options left the
// switch out.
void ApercuPdf::definirPaysage(bool paysage) {
    paysage_ = paysage;
    if (!orientation_) return;
    const QSignalBlocker bloque(orientation_);
    orientation_->setChecked(paysage);
    orientation_->setText(paysage ? QStringLiteral("Paysage") : QStringLiteral("Portrait"));
    orientation_->setToolTip(QStringLiteral("Orientation de la page à l'impression"));
}

void ApercuPdf::afficherEtat(const QString& texte, bool erreur) {
    apparence::proprieteStyle(etat_, "echec", erreur);
    etat_->setText(texte);
}

void ApercuPdf::imprimerDocument() {
    tolvane::PdfPrintingPlugin* i = impression();
    if (!i) return afficherEtat(QStringLiteral("L'impression n'est pas disponible sur ce poste."), true);
    QString erreur;
    const QString nom = options_.nomTravail.isEmpty() ? nomFichier_ : options_.nomTravail;
    // The orientation is passed only when the switch was offered; otherwise the plain dialog call
    // is used and paysage_ plays no part.
    const bool ok = options_.orientation ? i->printWithDialogInOrientation(window(), octets_, nom, paysage_, &erreur)
                                         : i->printWithDialog(window(), octets_, nom, &erreur);
    // An error text takes priority over the return value. A false result with no text changes
    // nothing, so the former state line stays.
    if (!erreur.isEmpty())
        afficherEtat(erreur, true);
    else if (ok)
        afficherEtat(QStringLiteral("Document envoyé à l'imprimante."), false);
}

void ApercuPdf::enregistrerDocument() {
    tolvane::PdfPrintingPlugin* i = impression();
    if (!i) return afficherEtat(QStringLiteral("L'enregistrement n'est pas disponible sur ce poste."), true);
    QString erreur;
    const bool ok = i->savePdf(window(), octets_, nomFichier_, &erreur);
    if (!erreur.isEmpty())
        afficherEtat(erreur, true);
    else if (ok)
        afficherEtat(QStringLiteral("PDF enregistré."), false);
}

// ferme_ makes a second call do nothing, so ferme() is not emitted twice from here. deleteLater()
// rather than delete, because the call often comes from this widget's own event handler or its
// close button's signal.
void ApercuPdf::fermer() {
    if (ferme_) return;
    ferme_ = true;
    hide();
    emit ferme();
    deleteLater();
}

void ApercuPdf::paintEvent(QPaintEvent*) {
    // The veil dims the window underneath; a preview that is its own window has nothing to dim.
    if (!parentWidget()) return;
    QPainter p(this);
    p.fillRect(rect(), AppTheme::couleur(RoleCouleur::voile));
}

void ApercuPdf::mousePressEvent(QMouseEvent* e) {
    // A press that the card's children ignore also climbs up to here, with its position in this
    // widget's coordinates, so the card's area has to be ruled out.
    if (parentWidget() && options_.fermerEnCliquantDehors && !carte_->geometry().contains(e->position().toPoint())) {
        fermer();
        return;
    }
    QWidget::mousePressEvent(e);
}

void ApercuPdf::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        fermer();
        return;
    }
    QWidget::keyPressEvent(e);
}

void ApercuPdf::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    placer();
}

bool ApercuPdf::eventFilter(QObject* objet, QEvent* e) {
    // Only reacts and never consumes: the base class returns false, so the window still handles
    // its own resize.
    if (objet == parentWidget() && e->type() == QEvent::Resize) placer();
    return QWidget::eventFilter(objet, e);
}

ApercuPdf* ouvrirApercuPdf(QWidget* contexte, ConstructeurPdf constructeur, const QString& nomFichier,
                           const QString& titre, OptionsApercuPdf options, std::function<void()> fini) {
    QWidget* fenetre = contexte ? contexte->window() : nullptr;
    auto* apercu = new ApercuPdf(fenetre, std::move(constructeur), nomFichier, titre, std::move(options));
    // Connected before the preview is shown, with the preview as context, so the link goes away
    // with it.
    if (fini) QObject::connect(apercu, &ApercuPdf::ferme, apercu, [fini] { fini(); });
    apercu->show();
    apercu->raise();
    // Without the focus, Escape would go to the screen underneath instead of keyPressEvent().
    apercu->setFocus();
    return apercu;
}

// `ecran` must not be null, since its window is taken as the dialog's parent. A successful print
// shows nothing.
void imprimerPdfAvecDialogue(QWidget* ecran, const QByteArray& octets, const QString& nomTravail) {
    auto* impression = plugins::obtenir<tolvane::PdfPrintingPlugin>();
    if (!impression) {
        BarreMessage::erreur(ecran, QStringLiteral("L'impression n'est pas disponible sur ce poste."));
        return;
    }
    // The screen may be destroyed while the dialog is open, so the pointer is checked again before
    // the bar is shown on it.
    QPointer<QWidget> garde(ecran);
    QString erreur;
    const bool ok = impression->printWithDialog(ecran->window(), octets, nomTravail, &erreur);
    if (garde && !ok && !erreur.isEmpty()) BarreMessage::erreur(garde, erreur);
}
