/*
 * Carries a sale from the payment dialog to its printed paper and back to an idle till. brancher
 * ties the sale state's signals to the dialogs here, and ouvrirPaiement opens the payment dialog
 * while the print question is built out of sight and its settings are read on a worker. When the
 * sale is recorded, dialogImpression takes that question and that reading, and the answer leads to
 * a ticket, a preview or an A4/A5 invoice. The steps share a LectureReglages, which joins a click
 * and a reading in whichever order they come, and the closure from finDe, which restarts the till
 * once. Kept dialogs are found again among the window's direct children, so their object names and
 * reuse flags matter.
 */
#include "screens/vente/suites_vente.h"

#include "core/theme/app_theme.h"
#include "screens/shared/widgets/mise_en_page.h"
#include "screens/shared/textes_echec.h"
#include "screens/shared/widgets/apercu_tickets.h"
#include "screens/shared/widgets/apercu_tickets.h"
#include "core/widgets/barre_message.h"
#include "core/widgets/dialogue_superpose.h"
#include "core/widgets/largeur_dialogue.h"
#include "core/widgets/peinture_memorisee.h"
#include "screens/shared/widgets/relais_impression.h"
#include "core/widgets/tache.h"
#include "models/recu_vente_data.h"
#include "platform/erreurs.h"
#include "platform/plugins.h"
#include "screens/shared/facture_vente.h"
#include "screens/shared/widgets/dialogues_stock.h"
#include "screens/vente/dialog_paiement.h"
#include "screens/vente/vente_etat.h"
#include "screens/vente/vente_screen.h"
#include "services/parametres/parametres_service.h"
#include "services/vente/recu_vente_pdf.h"
#include "services/commun/session_utilisateur.h"
#include "services/impression/imprimante_ticket.h"
#include "tolvane/pdf_printing.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace suitesvente {

namespace {

// The shop's configuration and the post's device settings, read together off the UI thread.
struct ReglagesImpression {
    ConfigCave boutique;
    TicketPrinterConfig poste;
    // Stays empty unless the reading was asked for codes, which the order slip does and the ticket
    // does not.
    QList<CodePaiementMobile> codes;
};

// Blocks on the database, so the callers here hand it to tache::lancer. It takes plain pointers,
// fetched beforehand on the UI thread, and so never touches the screen from the worker.
ReglagesImpression lireReglages(DatabaseService* db, ImprimanteTicket* imprimante, bool avecCodes) {
    ReglagesImpression r;
    ParametresLecture p(*db);
    r.boutique = p.getConfig();
    // Inactive codes are dropped here, so the slip prints the list as it stands: of three codes
    // with one switched off, two are kept.
    if (avecCodes)
        for (const CodePaiementMobile& c : p.getCodesPaiementMobile())
            if (c.actif) r.codes.append(c);
    r.poste = imprimante->config();
    return r;
}

// The print settings of a sale, read off the UI thread; an answer that comes before them waits.
struct LectureReglages {
    // Empty until the reading ends, then filled even when it failed, so a reader must test ok() as
    // well as presence.
    std::optional<tache::Issue<ReglagesImpression>> lue;
    // Holds one continuation at most: the choice made before the settings came. It stays empty
    // when the reading wins the race.
    std::function<void(const tache::Issue<ReglagesImpression>&)> enAttente;
};

// Returns at once, normally before the reading is over. The shared pointer is held by the caller
// and by the callback, so the result has a place to land even if the question has let go of it.
std::shared_ptr<LectureReglages> lireReglagesVente(VenteScreen* ecran) {
    auto lecture = std::make_shared<LectureReglages>();
    DatabaseService* db = ecran->etat()->db();
    ImprimanteTicket* imprimante = &ecran->etat()->imprimante();
    // The screen guards the reading: a question gone by the time a late answer comes drops it.
    tache::lancer(
        ecran, [db, imprimante] { return lireReglages(db, imprimante, false); },
        [lecture](tache::Issue<ReglagesImpression> r) {
            // The result is stored before the waiting choice is looked for, so a click that comes
            // later finds it in lue.
            lecture->lue = std::move(r);
            // The continuation is taken out before it runs, so it cannot run twice. It receives a
            // reference to the stored result, good for the length of the call: what must last
            // longer is copied by the continuation.
            if (auto suite = std::exchange(lecture->enAttente, {})) suite(*lecture->lue);
        });
    return lecture;
}

// The settings the question of the coming sale prints with, read while the cashier pays.
class ReglagesAVenir : public QObject {
public:
    // Being a child of the question, it is destroyed with it. The object name set here is the one
    // tenusPar searches for, so the two must stay the same.
    explicit ReglagesAVenir(QObject* question) : QObject(question) { setObjectName(QStringLiteral("reglagesAVenir")); }
    // Null when the question has no holder yet. The search goes by name on QObject, then
    // dynamic_cast confirms the type, since the class has no Q_OBJECT of its own for findChild to
    // match.
    static ReglagesAVenir* tenusPar(QObject* question) {
        return dynamic_cast<ReglagesAVenir*>(
            question->findChild<QObject*>(QStringLiteral("reglagesAVenir"), Qt::FindDirectChildrenOnly));
    }
    // Null once a sale has taken the reading; preparerImpression puts a new one in for the next
    // payment.
    std::shared_ptr<LectureReglages> lecture;
};

// Common frame of the questions below. The name becomes the object name, by which
// questionEnReserve finds the print question again, and an empty text adds no label.
DialogueSuperpose* dialogChoix(QWidget* contexte, icones::Glyphe g, RoleCouleur couleur, const QString& titre,
                               const QString& texte, const char* nom) {
    auto* d = new DialogueSuperpose(contexte, responsiveDialogWidth(contexte, 460));
    d->setObjectName(QString::fromLatin1(nom));
    // The dialog has to be left through one of its answers: those carry the closure that restarts
    // the till, and a click beside the card would skip it.
    d->definirFermableDehors(false);
    d->definirTitre(g, titre, couleur);
    if (!texte.isEmpty()) {
        auto* l = new QLabel(texte, d->carte());
        l->setWordWrap(true);
        d->contenu()->addWidget(l);
    }
    return d;
}

// One button to build. The name is not shown: it becomes the object name that reponse() looks up.
struct Reponse {
    const char* nom;
    QString texte;
    const char* variante;
};

// The question's answers, in order, each named for the operation that the screen gives it.
void ajouterReponses(DialogueSuperpose* d, std::initializer_list<Reponse> reponses) {
    for (const Reponse& r : reponses) {
        QPushButton* b = miseenpage::bouton(r.texte, {.variante = r.variante, .hauteurMin = 38}, d->carte());
        b->setObjectName(QString::fromLatin1(r.nom));
        d->ajouterAction(b);
    }
}

// Gives null for a name the question does not have, and the callers connect the result without a
// test, so the names here and in ajouterReponses must match to the letter.
QPushButton* reponse(DialogueSuperpose* d, const char* nom) { return d->findChild<QPushButton*>(QLatin1String(nom)); }

// The printing chosen after a sale ends by starting the till again, once.
std::function<void()> finDe(VenteScreen* ecran) {
    // The flag lives on the heap because the closure is copied into several buttons and callbacks:
    // all copies share it, and the first call wins. With a plain captured bool each copy would
    // restart the till on its own and could empty a basket already begun.
    QPointer<VenteScreen> garde(ecran);
    auto fait = std::make_shared<bool>(false);
    return [garde, fait] {
        if (*fait) return;
        *fait = true;
        // The screen may be gone when a slow print ends; the call then does nothing.
        if (garde) garde->etat()->terminerVente();
    };
}

// The ticket printed here or relayed, as the post's settings say, its receipt finished on the worker;
// the till starts again after.
void imprimerTicket(VenteScreen* ecran, std::function<RecuVenteData()> recu, std::function<void()> fin) {
    // The receipt comes as a function, not a value, because it may have to wait for the stored
    // sale. That wait belongs on the worker, where the inner lambda calls it, and not on the UI
    // thread.
    VenteEtat* etat = ecran->etat();
    OptionsRelais o;
    // The outcome is ignored on purpose: the sale is already recorded, so the till starts again
    // whether or not the paper came out.
    o.termine = [fin](bool) { fin(); };
    imprimerOuRelayer(
        ecran, *etat->db(), *etat->session(), etat->imprimante(),
        [recu = std::move(recu)] {
            const RecuVenteData r = recu();
            return RecuAImprimer{{QStringLiteral("ticket_vente"), r.id, r.clientNom, r.totalRegler}, r};
        },
        o);
}

// Takes the receipt by value because its invoice format is changed below, before the buttons copy
// it. Setting the format after the connections would leave them with the shop's.
void dialogFacture(VenteScreen* ecran, RecuVenteData recu, const ReglagesImpression& r, std::function<void()> fin) {
    DialogueSuperpose* d = questionFacture(ecran);
    QPushButton* annuler = reponse(d, "annuler");
    QPushButton* apercu = reponse(d, "apercu");
    QPushButton* imprimer = reponse(d, "imprimer");
    // The post's own invoice paper replaces the shop's.
    recu.config.formatFacture = r.poste.factureSecondaireFormat;
    QPointer<VenteScreen> garde(ecran);
    // Giving up the invoice still ends the sale, as "Ignorer" does on the first question.
    QObject::connect(annuler, &QPushButton::clicked, d, [d, fin] {
        d->fermer(0);
        fin();
    });
    QObject::connect(apercu, &QPushButton::clicked, d, [d, garde, recu, fin] {
        d->fermer(1);
        // Without a screen there is nothing to show the preview on, but fin is still called so
        // that the path ends like the others.
        if (!garde) return fin();
        apercuRecuVente(garde, recu, fin);
    });
    QObject::connect(imprimer, &QPushButton::clicked, d, [d, garde, recu, r, fin] {
        d->fermer(2);
        if (!garde) return fin();
        // The post's settings decide for this kind of paper whether the job is relayed. The relay
        // gets the sale's id, client and total, not the receipt built here, and the return below
        // keeps the invoice from being printed on this post as well.
        if (ApresPaiementService::relaie(r.poste, QStringLiteral("facture_a4a5"))) {
            OptionsRelais o;
            o.termine = [fin](bool) { fin(); };
            VenteEtat* etat = garde->etat();
            enfilerImpressionRelais(garde, *etat->db(), *etat->session(), recu.clientNom, recu.id,
                                    QStringLiteral("facture_a4a5"), recu.totalRegler, o);
            return;
        }
        facturevente::imprimerFactureA4A5(garde, recu, r.poste.factureSecondaireImprimante, fin);
    });
    d->ouvrir();
}

// The question built while the cashier was paying (or kept from the last sale), when it still fits the
// window.
DialogueSuperpose* questionEnReserve(VenteScreen* ecran) {
    // The list is a snapshot, and deleteLater removes nothing until the event loop runs again, so
    // dropping a question inside the loop does not disturb it.
    for (auto* d : ecran->window()->findChildren<DialogueSuperpose*>(QStringLiteral("dialogImpression"),
                                                                     Qt::FindDirectChildrenOnly)) {
        // Called before enReserve() is asked; a question still not in reserve after it is passed
        // over and left alone.
        d->reprendre();
        if (!d->enReserve()) continue;
        // The card width is fixed at building time. A question built at 460 in a window that now
        // gives 400 does not match: it is dropped, null is returned, and the caller builds
        // another.
        if (d->property("largeurCarte").toInt() == responsiveDialogWidth(ecran, 460)) return d;
        d->deleteLater();
    }
    return nullptr;
}

// Built while the payment dialog is up, the question shows at once when the sale is recorded, its
// print settings read meanwhile.
void preparerImpression(VenteScreen* ecran, bool avecReglages) {
    // Can be called for every sale: a fitting question is reused and one is built only when none
    // is found.
    DialogueSuperpose* d = questionEnReserve(ecran);
    if (!d) {
        d = questionImpression(ecran);
        d->definirReutilisable(true);
        // The question is looked for under the window, not under the screen, so the screen's end
        // has to be tied to its deletion by hand, or it would outlive the till it serves.
        QObject::connect(ecran, &QObject::destroyed, d, &QObject::deleteLater);
        d->tenirPret();
    }
    // Building ahead of any sale passes false: settings read at that moment could be out of date
    // by the time someone pays.
    if (!avecReglages || !ecran->etat()->db()) return;
    ReglagesAVenir* aVenir = ReglagesAVenir::tenusPar(d);
    if (!aVenir) aVenir = new ReglagesAVenir(d);
    // Replaces a reading left from a payment that was given up, so the coming sale prints with
    // settings read during its own payment.
    aVenir->lecture = lireReglagesVente(ecran);
}

// The settings read while the cashier paid, else read now.
std::shared_ptr<LectureReglages> reglagesDeLaVente(VenteScreen* ecran, DialogueSuperpose* d) {
    // Taking the reading empties the holder. Were it left in place, the next sale could print with
    // the settings of this one. A missing holder or an empty one both fall through to a reading
    // made now.
    if (ReglagesAVenir* aVenir = ReglagesAVenir::tenusPar(d))
        if (auto lecture = std::exchange(aVenir->lecture, {})) return lecture;
    return lireReglagesVente(ecran);
}

// The till's payment dialog kept from sale to sale, closed or not yet opened.
DialogPaiement* paiementEnReserve(VenteScreen* ecran) {
    // The state is compared too, because the window can hold a payment dialog that belongs to
    // another till. A dialog that is still open is not returned, as its sale is not over.
    for (auto* d : ecran->window()->findChildren<DialogPaiement*>(QString(), Qt::FindDirectChildrenOnly))
        if (d->reutilisable() && d->etat() == ecran->etat() && (d->estFerme() || d->enReserve())) return d;
    return nullptr;
}

DialogPaiement* nouveauPaiement(VenteScreen* ecran) {
    auto* d = new DialogPaiement(ecran, ecran->etat());
    d->definirReutilisable(true);
    // As with the print question, the dialog is kept under the window and must be told when its
    // screen goes.
    QObject::connect(ecran, &QObject::destroyed, d, &QObject::deleteLater);
    return d;
}

}  // namespace

DialogueSuperpose* questionImpression(QWidget* ecran) {
    auto* d = dialogChoix(ecran, icones::coche, RoleCouleur::succes, QStringLiteral("Vente enregistrée"),
                          QStringLiteral("Voulez-vous imprimer le ticket ?"), "dialogImpression");
    // The width is noted for questionEnReserve, which compares it with what the window gives
    // later. It must be computed with the same 460 as in dialogChoix and there, or no kept
    // question would ever fit.
    d->setProperty("largeurCarte", responsiveDialogWidth(ecran, 460));
    // It opens as the payment dialog closes: the till beneath is the same picture.
    d->definirFondFige(true);
    ajouterReponses(d, {{"ignorer", QStringLiteral("Ignorer"), "texte"},
                        {"facture", QStringLiteral("Facture A4/A5"), "contour"},
                        {"apercu", QStringLiteral("Aperçu"), "contour"},
                        {"imprimer", QStringLiteral("Imprimer"), "rempli"}});
    // Shown after each sale, drawn the same each time: its answers and its question are copied.
    for (QWidget* w : d->carte()->findChildren<QWidget*>())
        if (qobject_cast<QPushButton*>(w) || (qobject_cast<QLabel*>(w) && w->parentWidget() == d->carte()))
            peinturememorisee::memoriser(w);
    return d;
}

DialogueSuperpose* questionFacture(QWidget* ecran) {
    // The empty text leaves the card with its title and answers alone.
    auto* d = dialogChoix(ecran, icones::fichierPdf, RoleCouleur::titre, QStringLiteral("Facture A4/A5"), QString(),
                          "dialogFacture");
    ajouterReponses(d, {{"annuler", QStringLiteral("Annuler"), "texte"},
                        {"apercu", QStringLiteral("Aperçu"), "contour"},
                        {"imprimer", QStringLiteral("Imprimer"), "rempli"}});
    return d;
}

DialogueSuperpose* questionBonCommande(QWidget* ecran, qint64 id) {
    // The order's number goes into the title when the question is built, so id 12 reads "Bon de
    // commande F12 créé". Unlike the print question, this one is built anew for each order.
    auto* d = dialogChoix(ecran, icones::pressePapiersBc, {},
                          QStringLiteral("Bon de commande F") + QString::number(id) + QStringLiteral(" créé"),
                          QStringLiteral("Voulez-vous imprimer le bon de commande ?"), "dialogImpressionBon");
    ajouterReponses(d, {{"ignorer", QStringLiteral("Ignorer"), "texte"},
                        {"apercu", QStringLiteral("Aperçu"), "contour"},
                        {"imprimer", QStringLiteral("Imprimer"), "rempli"}});
    return d;
}

// To be called once per screen: the connections are lambdas, which Qt does not recognise as
// duplicates, so a second call would open two questions for each sale.
void brancher(VenteScreen* ecran) {
    VenteEtat* etat = ecran->etat();
    ecran->vendreSansEncaisser = [etat] { etat->vendreSansEncaisser(); };
    ecran->ouvrirPaiementPuisEncaisser = [ecran] { ouvrirPaiement(ecran); };
    QPointer<VenteScreen> garde(ecran);
    etat->definirChoixCaisse([garde](std::function<void(std::optional<qint64>)> choix) {
        // The state waits for an answer before going on, so a vanished screen answers "no
        // register" instead of leaving the callback uncalled.
        if (!garde) return choix(std::nullopt);
        demanderCaisseCible(garde, std::move(choix));
    });
    // The signal gives the text first and the dialog wants the title first, hence the crossed
    // arguments.
    QObject::connect(etat, &VenteEtat::avertissement, ecran, [ecran](const QString& texte, const QString& titre) {
        stockdialogues::dialogAvertissement(ecran, titre, texte);
    });
    // Shared by the two terminal connections below, so that the end of the exchange closes the
    // wait its start opened. The inner QPointer turns null if the dialog is deleted in between.
    auto attente = std::make_shared<QPointer<DialogueSuperpose>>();
    QObject::connect(etat, &VenteEtat::tpeEnvoi, ecran, [ecran, attente](const QString& texte) {
        // A new message replaces the wait on show, so two of them are never stacked.
        if (*attente) (*attente)->fermer(0);
        *attente = stockdialogues::dialogueAttente(ecran, texte);
        (*attente)->setObjectName(QStringLiteral("attenteTpe"));
    });
    QObject::connect(etat, &VenteEtat::tpeFini, ecran, [attente] {
        if (*attente) (*attente)->fermer(0);
    });
    QObject::connect(etat, &VenteEtat::venteEnregistree, ecran,
                     [ecran](qint64 id, qint64 commande) { dialogImpression(ecran, id, commande); });
    QObject::connect(etat, &VenteEtat::bonCommandeEnregistre, ecran,
                     [ecran](const BonCommandeVenteData& bon) { dialogImpressionBonCommande(ecran, bon); });
}

void preparerPaiement(VenteScreen* ecran) {
    // A payment dialog already kept or on screen makes this a no-op, so it may be called whenever
    // the till is idle.
    if (paiementEnReserve(ecran) || DialogPaiement::ouvert(ecran->window())) return;
    nouveauPaiement(ecran)->tenirPret();
    // The question that follows it on the next turn: the first payment builds neither.
    QTimer::singleShot(0, ecran, [ecran] { preparerImpression(ecran, false); });
}

void ouvrirPaiement(VenteScreen* ecran) {
    // A second press while the dialog is up is ignored, which keeps the amounts being typed.
    if (DialogPaiement::ouvert(ecran->window())) return;
    DialogPaiement* d = paiementEnReserve(ecran);
    if (!d) d = nouveauPaiement(ecran);
    // A kept dialog still carries the last sale, so it is set for the new one before it is shown.
    d->nouvelleVente();
    d->ouvrir();
    // Once the payment dialog is drawn.
    QTimer::singleShot(0, ecran, [ecran] { preparerImpression(ecran, true); });
}

// Reached by the state's signal once the sale is stored. Nothing here can undo the sale: the
// answers choose its paper, and all of them lead to fin.
void dialogImpression(VenteScreen* ecran, qint64 encaissementId, qint64 commandeId) {
    DialogueSuperpose* d = questionEnReserve(ecran);
    if (!d) d = questionImpression(ecran);
    d->changerTexteTitre(QStringLiteral("Vente N°") + QString::number(encaissementId) + QStringLiteral(" enregistrée"));
    QPushButton* ignorer = reponse(d, "ignorer");
    QPushButton* facture = reponse(d, "facture");
    QPushButton* apercu = reponse(d, "apercu");
    QPushButton* imprimer = reponse(d, "imprimer");
    // A question kept from the last sale answers for this one only.
    for (QPushButton* b : {ignorer, facture, apercu, imprimer})
        QObject::disconnect(b, &QPushButton::clicked, d, nullptr);
    // A new closure for each sale, with its own flag: the one from the sale before is already
    // spent.
    const std::function<void()> fin = finDe(ecran);
    QObject::connect(ignorer, &QPushButton::clicked, d, [d, fin] {
        d->fermer(0);
        fin();
    });
    QPointer<VenteScreen> garde(ecran);
    // Read while the cashier paid (or now), so that the choice goes on at once.
    const std::shared_ptr<LectureReglages> lecture = reglagesDeLaVente(ecran, d);
    enum class Choix { facture, apercu, imprimer };
    auto choisir = [d, garde, fin, encaissementId, commandeId, lecture](Choix choix) {
        // What follows once both the choice and the settings are known. It may run within the
        // click or later, from the reading's callback, so it goes by the guarded screen and does
        // not touch the question.
        auto suite = [garde, fin, choix, encaissementId, commandeId](const tache::Issue<ReglagesImpression>& r) {
            if (!garde) return fin();
            // Without settings there is no printer or format to go by: the cashier sees the
            // failure and the till starts again.
            if (!r.ok()) {
                BarreMessage::echec(garde, r, textesechec::kReglagesImpression);
                return fin();
            }
            // The stored sale once read back (the till's figures if that read failed): the till is reset
            // only once printing is done. The ticket waits for that read on its own worker.
            VenteEtat* etat = garde->etat();
            if (choix == Choix::imprimer)
                return imprimerTicket(garde, etat->recuVenteAVenir(encaissementId, commandeId, r->boutique), fin);
            // Copied because quandRecuVente may answer after this call has returned, when the
            // reference r can no longer be relied on.
            const ReglagesImpression reglages = *r;
            etat->quandRecuVente(encaissementId, commandeId, reglages.boutique,
                                 [garde, fin, choix, reglages](const RecuVenteData& recu) {
                                     // Tested again: the screen can close while the stored sale is
                                     // being read.
                                     if (!garde) return fin();
                                     const TicketPrinterConfig& c = reglages.poste;
                                     if (choix == Choix::apercu)
                                         apercuVenteTicket(garde, recu, c.formatPapier, c.piedTicket, c.pdfPolice,
                                                           c.pdfMargeHautMm, c.pdfMargeMm, c.pdfTaille,
                                                           c.pdfMargeDroiteMm, fin);
                                     else
                                         dialogFacture(garde, recu, reglages, fin);
                                 });
        };
        // The ticket is on its way before the till beneath is drawn again (its worker waits there for the
        // stored sale, the question never does); any other answer opens its own dialog once this one is
        // closed.
        if (choix == Choix::imprimer && garde && lecture->lue && lecture->lue->ok()) {
            suite(*lecture->lue);
            d->fermer(1);
            return;
        }
        d->fermer(1);
        if (!garde) return fin();
        // Ready settings go on at once, failed ones included, since suite reports them. Otherwise
        // the choice is parked, and lireReglagesVente runs it when the answer comes: a click made
        // before the reading ends loses nothing.
        if (lecture->lue)
            suite(*lecture->lue);
        else
            lecture->enAttente = std::move(suite);
    };
    QObject::connect(facture, &QPushButton::clicked, d, [choisir] { choisir(Choix::facture); });
    QObject::connect(apercu, &QPushButton::clicked, d, [choisir] { choisir(Choix::apercu); });
    QObject::connect(imprimer, &QPushButton::clicked, d, [choisir] { choisir(Choix::imprimer); });
    d->ouvrir();
}

// Simpler than the question after a sale: nothing is read in advance, so the settings are fetched
// only once the cashier has chosen to preview or print.
void dialogImpressionBonCommande(VenteScreen* ecran, const BonCommandeVenteData& bon) {
    DialogueSuperpose* d = questionBonCommande(ecran, bon.id);
    QPushButton* ignorer = reponse(d, "ignorer");
    QPushButton* apercu = reponse(d, "apercu");
    QPushButton* imprimer = reponse(d, "imprimer");
    const std::function<void()> fin = finDe(ecran);
    QObject::connect(ignorer, &QPushButton::clicked, d, [d, fin] {
        d->fermer(0);
        fin();
    });
    QPointer<VenteScreen> garde(ecran);
    // The slip is captured by value, since the reference given to this function need not outlive
    // the signal that brought it.
    auto choisir = [d, garde, fin, bon](bool imprimerBon) {
        d->fermer(1);
        if (!garde) return fin();
        DatabaseService* db = garde->etat()->db();
        ImprimanteTicket* imprimante = &garde->etat()->imprimante();
        tache::lancer(
            garde, [db, imprimante] { return lireReglages(db, imprimante, true); },
            [garde, fin, imprimerBon, bon](tache::Issue<ReglagesImpression> r) {
                if (!r.ok()) {
                    BarreMessage::echec(garde, r, textesechec::kReglagesImpression);
                    return fin();
                }
                // The captured slip is const inside this lambda, so a copy takes the shop's
                // configuration, the active mobile payment codes and, for a nameless client, the
                // printed name. The recorded order is not changed.
                BonCommandeVenteData b = bon;
                if (b.clientNom.isEmpty()) b.clientNom = QStringLiteral("Client de passage");
                b.config = r->boutique;
                b.codesPaiementMobile = r->codes;
                const TicketPrinterConfig& c = r->poste;
                if (!imprimerBon) {
                    apercuBonCommandeVenteTicket(garde, b, c.formatPapier, c.pdfPolice, c.pdfMargeHautMm, c.pdfMargeMm,
                                                 c.pdfTaille, fin);
                    return;
                }
                OptionsRelais o;
                o.termine = [fin](bool) { fin(); };
                VenteEtat* etat = garde->etat();
                imprimerOuRelayer(garde, *etat->db(), *etat->session(), etat->imprimante(),
                                  {QStringLiteral("bon_commande"), b.id, b.clientNom, b.montantTotal()}, b, o);
            });
    };
    QObject::connect(apercu, &QPushButton::clicked, d, [choisir] { choisir(false); });
    QObject::connect(imprimer, &QPushButton::clicked, d, [choisir] { choisir(true); });
    d->ouvrir();
}

// Calls choix at once with no value when no register is active, and otherwise when the dialog
// closes.
void demanderCaisseCible(VenteScreen* ecran, std::function<void(std::optional<qint64>)> choix) {
    QList<Caisse> caisses;
    for (const Caisse& c : ecran->etat()->caisses())
        if (c.actif) caisses.append(c);
    if (caisses.isEmpty()) return choix(std::nullopt);
    auto* d = dialogChoix(ecran, icones::caisse, {}, QStringLiteral("Choisir la caisse cible"), QString(),
                          "dialogCaisseCible");
    // Starts empty, and only a register's button fills it, so "Annuler" needs no code of its own
    // to mean "no choice".
    auto reponse = std::make_shared<std::optional<qint64>>();
    for (const Caisse& c : caisses) {
        auto* b = miseenpage::bouton(c.nom, {.variante = "contour", .hauteurMin = 38}, d->carte());
        b->setObjectName(QStringLiteral("caisse_%1").arg(c.id));
        b->setIcon(icones::icone(icones::caisse, [] { return AppTheme::courant().texte; }));
        // The id is copied into the closure because c refers to a local list that is gone by the
        // time of the click. It is written before fermer, whose closing signal reads it.
        QObject::connect(b, &QPushButton::clicked, d, [d, reponse, id = c.id] {
            *reponse = id;
            d->fermer(1);
        });
        d->contenu()->addWidget(b);
    }
    auto* annuler = miseenpage::bouton(QStringLiteral("Annuler"), {.variante = "texte", .hauteurMin = 38}, d->carte());
    QObject::connect(annuler, &QPushButton::clicked, d, [d] { d->fermer(0); });
    d->ajouterAction(annuler);
    // One way out for all the buttons: the answer is passed on from the closing itself, not from
    // each click.
    QObject::connect(d, &DialogueSuperpose::ferme, d, [reponse, choix](int) { choix(*reponse); });
    d->ouvrir();
}

}  // namespace suitesvente
