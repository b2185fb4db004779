#pragma once
// The PDF preview: a card over the calling window (at most 720 pixels wide, 16 pixels from the
// window's edges, a click beside it closes it) with a header (PDF icon, the title in bold cut with
// "…", a close button), a divider, the actions (print through the system print dialog, save under
// the file name, the caller's own, and the page-orientation switch the print dialog opens on) and
// the pages. The document is built on a worker thread
// while the card says "Génération du PDF...". The pages are drawn by data/apercu.so, opened with the
// first preview; without it the card says so, and the document can still be printed or saved.
//
//     ouvrirApercuPdf(this, [=] { return construireBon(commande); },
//                     QStringLiteral("BonCommande_%1.pdf").arg(id), QStringLiteral("Bon de commande"));

#include "tolvane/pdf_printing.h"

#include <QByteArray>
#include <QIcon>
#include <QList>
#include <QString>
#include <QWidget>

#include <QSizeF>

#include <functional>
#include <memory>

class QLabel;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace apercu {
class VuePdf;
}

// Builds the PDF; may throw (ErreurMetier or any std::exception), the card then shows the message.
using ConstructeurPdf = std::function<QByteArray()>;

struct ActionApercu {
    QIcon icone;
    QString texte;
    QString infobulle;
    std::function<void(QWidget* fenetre, const QByteArray& octets)> action;
};

// One build of the document among those the user switches between ("A4", "A5").
struct VarianteApercu {
    QString texte;
    ConstructeurPdf constructeur;
};

struct OptionsApercuPdf {
    int largeurMax = 720;
    int hauteurMax = 0;  // 0: the window's height less the insets
    int retrait = 16;    // from the window's edges
    bool fermerEnCliquantDehors = true;
    bool imprimer = true;                              // through the system print dialog
    bool enregistrer = true;                           // save a copy under the file name
    bool orientation = true;                           // the portrait/landscape switch of the print
    QString nomTravail{};                              // print job's name; "": the file name
    QList<ActionApercu> actions{};                     // after the two above
    tolvane::PdfPrintingPlugin* impression = nullptr;  // null: the registered plug-in
    // A switch between builds, after the actions; the document first shown is the `variante`-th.
    QList<VarianteApercu> variantes{};
    int variante = 0;
};

class ApercuPdf : public QWidget {
    Q_OBJECT
public:
    ApercuPdf(QWidget* fenetre, ConstructeurPdf constructeur, QString nomFichier, QString titre,
              OptionsApercuPdf options);
    ~ApercuPdf() override;

    const QByteArray& octets() const { return octets_; }
    // Once ready: the page count and the first page's size in points.
    int pages() const { return pages_; }
    QSizeF taillePremierePage() const { return premiere_; }
    QWidget* carte() const { return carte_; }
    QString message() const;  // the state line (loading, failure, saved)
    bool estPret() const { return pret_; }
    // The orientation the print dialog opens on: the document's own until the switch is turned.
    bool paysage() const { return paysage_; }
    void definirPaysage(bool paysage);
    // The variant shown; choosing another builds the document again with it (printing and saving
    // then take that build).
    int variante() const { return variante_; }
    void choisirVariante(int i);
    void fermer();

signals:
    void pret();
    void echec(const QString& message);
    void ferme();

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* objet, QEvent* e) override;

private:
    void construireEntete(QVBoxLayout* couche);
    void construireActions(QVBoxLayout* couche);
    void construirePages(QVBoxLayout* couche);
    void placer();
    void construire(ConstructeurPdf constructeur);
    void charger(const QByteArray& octets, const QString& erreur, int generation);
    void imprimerDocument();
    void enregistrerDocument();
    void afficherEtat(const QString& texte, bool erreur);
    tolvane::PdfPrintingPlugin* impression() const;

    QString nomFichier_;
    QString titre_;
    OptionsApercuPdf options_;
    QByteArray octets_;
    QWidget* carte_ = nullptr;
    QStackedWidget* pile_ = nullptr;
    QLabel* attente_ = nullptr;
    QLabel* etat_ = nullptr;
    // Goes before the widgets: its page widget is a child of the stack.
    std::unique_ptr<apercu::VuePdf> vue_;
    QString panneVue_;  // why there are no pages to show (French); empty when the view loaded
    int pages_ = 0;
    QSizeF premiere_;
    QList<QWidget*> boutons_;
    QToolButton* orientation_ = nullptr;
    QList<QToolButton*> variantes_;
    int variante_ = 0;
    int generation_ = 0;  // a build outrun by a later one is dropped
    bool paysage_ = false;
    bool pret_ = false;
    bool ferme_ = false;
};

// Opens the preview over `contexte`'s window (a window of its own when `contexte` is null);
// `fini` runs when it closes. The preview deletes itself once closed.
ApercuPdf* ouvrirApercuPdf(QWidget* contexte, ConstructeurPdf constructeur, const QString& nomFichier,
                           const QString& titre, OptionsApercuPdf options = {}, std::function<void()> fini = {});

// The system print dialog on a document built beforehand, over `ecran`'s window; a missing print
// system or a failed print shows in `ecran`'s red bar.
void imprimerPdfAvecDialogue(QWidget* ecran, const QByteArray& octets, const QString& nomTravail);
