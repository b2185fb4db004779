/*
 * Follows the waiters' orders in two sections, those to print and those already printed, on top of
 * the MoniteurImpression base. _charger reads both lists together and compares them with the ones
 * held, so that afficher rebuilds the cards when something in them has changed. A card leads to
 * the order's detail or to the print question, which can also be reached from the detail. The
 * question then leads to _imprimer or _apercu, and a successful print reads the lists again. The
 * automatic printing service may be absent: the lists still work, but printing does not.
 */
#include "screens/commandes/commandes_serveurs_screen.h"

#include "core/widgets/apparence.h"
#include "core/theme/app_theme.h"
#include "core/utils/formatters.h"
#include "screens/shared/textes_echec.h"
#include "screens/shared/widgets/apercu_tickets.h"
#include "screens/shared/widgets/barre_titre.h"
#include "core/widgets/barre_message.h"
#include "core/widgets/dialogue_superpose.h"
#include "core/widgets/icones.h"
#include "core/widgets/indicateur.h"
#include "core/widgets/tache.h"
#include "models/recu_vente_data.h"
#include "screens/shared/widgets/dialog_detail_commande.h"
#include "screens/shared/widgets/composants_impression.h"
#include "screens/shared/retour_lien.h"
#include "screens/shared/session_shell.h"
#include "screens/shared/formats_vente.h"
#include "services/commun/database_service.h"
#include "services/impression/impression_auto_service.h"
#include "services/commandes/vente_en_attente_service.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <tuple>

using namespace impressionecrans;

namespace ecran_commandes_serveurs {

// Carries both lists in one value, so a single job returns them and they replace the held ones
// together.
struct ListesCommandes {
    QList<CommandeServeur> aImprimer, imprimees;
};

// Gathers the fields that _ligneCommande puts on a card or in its actions. A field newly shown on
// the card has to be added here too, otherwise a change in that field alone would count as no
// change and the old card would remain.
auto cleCommande(const CommandeServeur& c) {
    return std::make_tuple(c.id, c.createdAt, c.clientNom, c.montantTotal, c.nbLignes, c.creeParNom,
                           c.commandeImprimeeAutoAt);
}

bool memesCommandes(const QList<CommandeServeur>& a, const QList<CommandeServeur>& b) {
    return memesCartes(a, b, cleCommande);
}

// Shared by the card and the detail dialog so that both name an order alike: number 42 for client
// "Table 5" gives "F42 — Table 5".
QString titreCommande(const CommandeServeur& c) {
    return QStringLiteral("F") + QString::number(c.id) + QStringLiteral(" — ") + c.clientNom;
}

}  // namespace ecran_commandes_serveurs

using namespace ecran_commandes_serveurs;

CommandesServeursScreen::CommandesServeursScreen(DatabaseService* db, const SessionUtilisateur* session,
                                                 ImpressionAutoService* impression, QWidget* parent)
    : MoniteurImpression(QStringLiteral("CommandesServeursScreen"), db, session, impression, parent) {
    // Building comes before starting, because afficher and montrerAutomate use barre_ and liste_
    // without checking them.
    construire();
    demarrer();
}

void CommandesServeursScreen::construire() {
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);

    const BarreTitre titre = barreTitre(this, icones::recu, QStringLiteral("Commande Serveurs"), TailleBarre::compacte);
    titre.titre->setObjectName(QStringLiteral("titreCommandesServeurs"));
    v->addWidget(titre.barre);

    auto* centre = new QHBoxLayout;
    centre->setContentsMargins(12, 0, 12, 0);
    auto* colonne = new QWidget(this);
    colonne->setMaximumWidth(kLargeurMax);
    auto* vc = new QVBoxLayout(colonne);
    vc->setContentsMargins(0, 0, 0, 0);
    vc->setSpacing(4);
    barre_ = new BarreImpressionAuto(QStringLiteral(" commande(s) en attente d'impression"), colonne);
    barre_->setObjectName(QStringLiteral("barreCommandesServeurs"));
    vc->addWidget(barre_);
    QStackedWidget* pile = construirePile(colonne);
    liste_ = new ListeDeuxSections(QStringLiteral("Aucune commande en attente"),
                                   QStringLiteral("Aucune commande imprimée récemment"), pile);
    ajouterContenu(liste_, QStringLiteral("les commandes des serveurs"));
    vc->addWidget(pile, 1);
    centre->addWidget(colonne);
    v->addLayout(centre, 1);

    relierListe(liste_);
    relierBarre(barre_, [this](bool valeur) { auto_->setAutoCommandesServeurs(valeur); });
    // Both lists are still empty here; passing true asks for the sections to be filled even though
    // nothing has been compared yet.
    afficher(true);
}

QString CommandesServeursScreen::etat() const { return etatPile(QStringLiteral("listes")); }

// The test on dispo comes first in each condition, so a missing service is never dereferenced; the
// bar then receives false for all three states.
void CommandesServeursScreen::montrerAutomate() {
    const bool dispo = auto_ != nullptr;
    barre_->definirEtat(dispo && auto_->autoCommandesServeurs(), dispo && auto_->enCours(), dispo);
}

// Without a database or session the base is told that there is nothing to read. Otherwise the job
// works from copied pointers and builds its own service, without using the screen's members.
void CommandesServeursScreen::_charger() {
    if (!db_ || !session_) return sansLecture();
    DatabaseService* db = db_;
    const SessionUtilisateur* session = session_;
    relire(
        [db, session] {
            VenteEnAttenteService ventes(*db, *session);
            return ListesCommandes{ventes.getCommandesServeurAImprimer(), ventes.getCommandesServeurImprimees()};
        },
        [this](const ListesCommandes& l) {
            // The comparison must come before the two assignments, or the new lists would be
            // compared with themselves and never differ. A change in either list is enough; an
            // order that passes from one to the other changes both.
            const bool changees = !memesCommandes(l.aImprimer, aImprimer_) || !memesCommandes(l.imprimees, imprimees_);
            aImprimer_ = l.aImprimer;
            imprimees_ = l.imprimees;
            return changees;
        });
}

// The count and the visible page are updated on each call, but the cards are rebuilt only outside
// a read and when their content has changed. Otherwise the existing card widgets stay in place.
void CommandesServeursScreen::afficher(bool cartesChangees) {
    barre_->definirCompte(aImprimer_.size());
    montrerPile();
    if (chargement() || !cartesChangees) return;
    QList<QWidget*> a, i;
    for (const CommandeServeur& c : aImprimer_) a << _ligneCommande(c, liste_->corps());
    for (const CommandeServeur& c : imprimees_) i << _ligneCommande(c, liste_->corps());
    liste_->remplir(a, i);
}

// Builds one card, with a subtitle such as the date followed by "3 produit(s)" and, when it is
// known, the name of the creator. creerCarte hands back the print button through its last
// argument, so the connection to it has to follow. Both handlers hold a copy of the order, because
// the lists may be replaced while the card is still there.
QWidget* CommandesServeursScreen::_ligneCommande(const CommandeServeur& c, QWidget* parent) {
    ContenuCarte cc;
    statutCarte(cc, c.commandeImprimeeAutoAt.has_value());
    cc.titre = titreCommande(c);
    cc.sousTitre = Formatters::dateHeure(c.createdAt) + QStringLiteral(" · ") + QString::number(c.nbLignes) +
                   QStringLiteral(" produit(s)");
    if (!c.creeParNom.isEmpty()) cc.sousTitre += QStringLiteral(" · ") + c.creeParNom;
    cc.montant = texteMontant(c.montantTotal, StyleMontant::ecran);
    QToolButton* imprimer = nullptr;
    CarteTouchable* carte = creerCarte(cc, parent, &imprimer);
    carte->setProperty("commandeId", c.id);
    connect(imprimer, &QToolButton::clicked, this, [this, c] { _dialogueImpression(c); });
    connect(carte, &CarteTouchable::touchee, this, [this, c] { _voirDetail(c); });
    return carte;
}

void CommandesServeursScreen::_voirDetail(const CommandeServeur& c) {
    if (!db_ || !session_) return;
    DatabaseService* db = db_;
    const SessionUtilisateur* session = session_;
    const qint64 folio = c.id;
    tache::lancer(
        this, [db, session, folio] { return VenteEnAttenteService(*db, *session).getLignesVente(folio); },
        [this, c](tache::Issue<QList<LigneVente>> r) {
            DetailCommande d;
            d.titre = titreCommande(c);
            d.entetes << DetailCommande::Entete{Formatters::dateHeure(c.createdAt), {}, false};
            if (!c.creeParNom.isEmpty())
                d.entetes << DetailCommande::Entete{QStringLiteral("Créé par ") + c.creeParNom, {}, false};
            // The print state comes from the copy of the order held by the card, not from a new
            // read: only the lines are fetched when the detail opens.
            if (c.commandeImprimeeAutoAt)
                d.entetes << DetailCommande::Entete{QStringLiteral("Imprimée"), DetailCommande::Entete::Etat::fait,
                                                    true};
            else
                d.entetes << DetailCommande::Entete{QStringLiteral("En attente d'impression"),
                                                    DetailCommande::Entete::Etat::enAttente, true};
            // If the lines cannot be read the dialog opens all the same, with the header, total
            // and actions, and a callback that runs this method again if the screen still exists.
            if (r.ok())
                d.lignes = *r;
            else
                d.echec = DetailCommande::EchecLignes{r.echec.estInjoignable(),
                                                      [g = QPointer<CommandesServeursScreen>(this), c] {
                                                          if (g) g->_voirDetail(c);
                                                      }};
            d.total = c.montantTotal;
            d.largeur = 360;
            d.devise = true;
            QPointer<CommandesServeursScreen> g(this);
            // The dialog calls this later with itself as argument. The guarded pointer and the
            // copied order keep the action independent of this callback's own lifetime.
            d.actions = [g, c](DialogueSuperpose* dlg) {
                actionImprimerDetail(dlg, c.commandeImprimeeAutoAt.has_value(), [g, c] {
                    if (g) g->_dialogueImpression(c);
                });
            };
            ouvrirDetailCommande(this, d);
        });
}

// Runs in three steps: build the slip, ask the question, act on the answer. A missing service is
// announced here, whereas _imprimer and _apercu simply return, and a slip that cannot be built
// ends with a message and no question.
void CommandesServeursScreen::_dialogueImpression(const CommandeServeur& c) {
    if (!auto_) {
        BarreMessage::erreur(this, QStringLiteral("Impression automatique indisponible sur ce poste"));
        return;
    }
    ImpressionAutoService* automate = auto_;
    // The slip is built before the question, so that "Aperçu" shows it at once.
    tache::lancer(
        this, [automate, c] { return automate->construireDonneesCommandeServeur(c); },
        [this, c](tache::Issue<BonCommandeVenteData> r) {
            if (!r.ok()) return void(BarreMessage::echec(this, r, QStringLiteral("La commande n'a pas pu être lue.")));
            QPointer<CommandesServeursScreen> g(this);
            // The slip is copied out of the result because the answer comes after this callback
            // may have ended. The preview uses that copy, while printing passes the order itself
            // to the service.
            const BonCommandeVenteData bon = *r;
            demanderImpression(this, icones::recu, QStringLiteral("Bon de commande F") + QString::number(c.id),
                               QStringLiteral("Voulez-vous imprimer le bon de commande ?"),
                               [g, c, bon](ChoixImpression choix) {
                                   // The screen may have closed while the question was open. An
                                   // answer other than print or preview does nothing.
                                   if (!g) return;
                                   if (choix == ChoixImpression::imprimer) g->_imprimer(c);
                                   if (choix == ChoixImpression::apercu) g->_apercu(bon);
                               });
        });
}

void CommandesServeursScreen::_imprimer(const CommandeServeur& c) {
    if (!auto_) return;
    ImpressionAutoService* automate = auto_;
    tache::lancer(
        this, [automate, c] { return automate->imprimerCommandeServeur(c); },
        [this, c](tache::Issue<std::optional<QString>> r) {
            // There are two levels of failure: the job itself may fail, or it may succeed and
            // return a text that explains why nothing was printed. An empty optional means
            // success, and in that case alone the lists are read again.
            if (!r.ok()) return void(BarreMessage::echec(this, r, QStringLiteral("Impression impossible.")));
            if (*r) return void(BarreMessage::erreur(this, **r));
            BarreMessage::succes(this,
                                 QStringLiteral("Commande F") + QString::number(c.id) + QStringLiteral(" imprimée"));
            _charger();
        });
}

// Reads the station's settings at the time of the preview, so the paper format, font, margins and
// size are the current ones, while the slip stays the one built before the question. If the
// settings cannot be read, a message replaces the preview.
void CommandesServeursScreen::_apercu(const BonCommandeVenteData& bon) {
    if (!auto_) return;
    ImpressionAutoService* automate = auto_;
    tache::lancer(
        this, [automate] { return automate->configPoste(); },
        [this, bon](tache::Issue<TicketPrinterConfig> r) {
            if (!r.ok()) return void(BarreMessage::echec(this, r, textesechec::kReglagesImpression));
            apercuBonCommandeVenteTicket(this, bon, r->formatPapier, r->pdfPolice, r->pdfMargeHautMm, r->pdfMargeMm,
                                         r->pdfTaille);
        });
}
