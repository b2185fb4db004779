/*
 * Runs the credit notes screen around one state object, etat_. Loading stores the notes of the
 * current view there, and afficher() redraws the widgets from it; switching view loads again,
 * while search and validity just redraw. Creating, paying and writing off share one path: a dialog
 * that closes with 1 when its input is acceptable, a ferme handler that reads the fields again, a
 * task working on a copy of the service, then a message and a reload on success. Previewing and
 * printing first read the shop and printer settings in a task.
 */
#include "screens/retours/avoirs_screen.h"

#include "core/utils/formatters.h"
#include "core/theme/app_theme.h"
#include "screens/shared/widgets/cadre_liste_periode.h"
#include "screens/shared/textes_echec.h"
#include "screens/shared/widgets/apercu_tickets.h"
#include "core/widgets/apparence.h"
#include "core/widgets/barre_message.h"
#include "core/widgets/dialogue_superpose.h"
#include "core/widgets/icones.h"
#include "core/widgets/indicateur.h"
#include "core/widgets/largeur_dialogue.h"
#include "core/widgets/pages_partagees.h"
#include "screens/shared/widgets/relais_impression.h"
#include "screens/shared/widgets/ticket_avoir.h"
#include "core/widgets/tache.h"
#include "screens/retours/cartes_avoirs.h"
#include "screens/retours/retour_produit_etat.h"
#include "screens/shared/widgets/barre_titre.h"
#include "screens/shared/widgets/filtre_chip.h"
#include "services/parametres/parametres_service.h"
#include "services/commun/session_utilisateur.h"
#include "services/impression/imprimante_ticket.h"
#include "services/impression/ticket_printer_service.h"

#include <QComboBox>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QString kDfAvoirs = QStringLiteral("dd/MM/yyyy");
// Width of the screen below which cards replace the table: 699 shows cards, 700 still shows the
// table.
constexpr int kLargeurCartes = 700;

// The label and field are children of the dialog's card, so they are deleted with it and the
// caller must not keep the returned pointer beyond the dialog's life.
QLineEdit* champAvoir(DialogueSuperpose* d, const QString& libelle, const QString& nom) {
    auto* l = new QLabel(libelle, d->carte());
    apparence::ton(l, apparence::Ton::secondaire);
    d->contenu()->addWidget(l);
    auto* e = new QLineEdit(d->carte());
    e->setObjectName(nom);
    d->contenu()->addWidget(e);
    return e;
}

QPlainTextEdit* notesAvoir(DialogueSuperpose* d, const QString& libelle, const QString& nom) {
    auto* l = new QLabel(libelle, d->carte());
    apparence::ton(l, apparence::Ton::secondaire);
    d->contenu()->addWidget(l);
    auto* n = new QPlainTextEdit(d->carte());
    n->setObjectName(nom);
    // Two text lines plus 16 pixels for the frame and margins: a line spacing of 15 gives 46.
    n->setFixedHeight(n->fontMetrics().lineSpacing() * 2 + 16);
    d->contenu()->addWidget(n);
    return n;
}

QPushButton* actionAvoir(DialogueSuperpose* d, const QString& texte, const char* nom, const char* variante) {
    auto* b = new QPushButton(texte, d->carte());
    b->setObjectName(QString::fromLatin1(nom));
    b->setProperty("variante", variante);
    d->ajouterAction(b);
    return b;
}

}  // namespace

// ---------------------------------------------------------------- model

QString AvoirsModele::texte(const Avoir& a, const QDateTime& maintenant) {
    // Each list entry becomes one line of the cell, and optional parts add no blank line. A note
    // without reason, expiry or write-off gives three lines: client, ticket number, date.
    QStringList l{a.clientNom, a.numeroTicket()};
    if (!a.motif.isEmpty()) l << a.motif;
    // The + binds tighter than <<, so date and agent end up on the same line rather than as two
    // entries.
    l << a.createdAt.toString(kDfAvoirs) + (a.agentNom.isEmpty() ? QString() : QStringLiteral(" — ") + a.agentNom);
    if (a.dateExpiration)
        l << QStringLiteral("Valable jusqu'au ") + a.dateExpiration->toString(kDfAvoirs) +
                 (a.estExpire(maintenant) ? QStringLiteral(" (expiré)") : QString());
    if (a.declasseAt) {
        // Agent and reason are added independently, so a write-off with a reason but no agent
        // reads "Déclassé le 03/02/2025 (perdu)".
        QString d = QStringLiteral("Déclassé le ") + a.declasseAt->toString(kDfAvoirs);
        if (!a.declasseAgentNom.isEmpty()) d += QStringLiteral(" — ") + a.declasseAgentNom;
        if (!a.declasseMotif.isEmpty()) d += QStringLiteral(" (") + a.declasseMotif + u')';
        l << d;
    }
    return l.join(u'\n');
}

QVariant AvoirsModele::data(const QModelIndex& i, int role) const {
    // Covers an index kept from before the rows were replaced by a shorter list; without it at()
    // would be called out of range.
    if (!i.isValid() || i.row() >= lignes().size()) return {};
    const Avoir& a = lignes().at(i.row());
    const int c = i.column();
    // Read on each call, so a note that expires while displayed changes its text, colour and
    // write-off icon at the next repaint, without a reload.
    const QDateTime maintenant = horloge_.maintenant();
    const Montant reste = AvoirsEtat::restant(a);
    switch (role) {
        case Qt::DisplayRole:
            switch (c) {
                case Avoir_:
                    return texte(a, maintenant);
                case Total:
                    return QStringLiteral("Total : ") + texteMontant(a.montant, StyleMontant::ecran);
                case Regle:
                    return QStringLiteral("Réglé : ") + texteMontant(a.montantRegle, StyleMontant::ecran);
                case Restant:
                    return QStringLiteral("Restant : ") + texteMontant(reste, StyleMontant::ecran);
                case Payer:
                    // This cell holds either the word or an icon. A note that cannot be paid gets
                    // no text here, and the decoration role fills the cell instead.
                    return a.declasseAt || a.estSolde() ? QVariant() : QVariant(QStringLiteral("Payer"));
                default:
                    return {};
            }
        case Qt::DecorationRole:
            if (c == Voir) return icones::icone(icones::oeil, RoleCouleur::texte);
            if (c == Imprimer) return icones::icone(icones::imprimante, RoleCouleur::texte);
            // Tested before the settled case, so a note that is both written off and settled shows
            // the forbidden sign.
            if (c == Payer && a.declasseAt) return icones::icone(icones::interdit, RoleCouleur::erreur);
            if (c == Payer && a.estSolde()) return icones::icone(icones::coche, RoleCouleur::succes);
            // The same rule decides the icon, the tooltip and the click, so the cell stays blank
            // exactly when a click on it does nothing.
            if (c == Declasser && AvoirsEtat::peutDeclasser(session_, a, maintenant))
                return icones::icone(icones::corbeille, RoleCouleur::erreur);
            return {};
        case Qt::ToolTipRole:
            if (c == Voir) return QStringLiteral("Voir le ticket");
            if (c == Imprimer) return QStringLiteral("Imprimer sur le ticket");
            if (c == Declasser && AvoirsEtat::peutDeclasser(session_, a, maintenant))
                return QStringLiteral("Déclasser");
            return {};
        case Qt::ForegroundRole:
            // For 500 with 200 paid, 300 remain and the warning colour is used; at zero or below
            // the success colour takes over.
            if (c == Restant)
                return AppTheme::couleur(reste > Montant() ? RoleCouleur::avertissement : RoleCouleur::succes);
            if (c == Avoir_ && (a.declasseAt || a.estExpire(maintenant))) return AppTheme::couleur(RoleCouleur::erreur);
            if (c == Payer) return AppTheme::couleur(RoleCouleur::accent);
            return {};
        case Qt::FontRole:
            if (c == Restant || c == Payer) {
                QFont f;
                f.setBold(true);
                return f;
            }
            return {};
        case Qt::TextAlignmentRole:
            if (c == Avoir_) return int(Qt::AlignLeft | Qt::AlignVCenter);
            if (c == Payer || c == Voir || c == Imprimer || c == Declasser) return int(Qt::AlignCenter);
            return int(Qt::AlignRight | Qt::AlignVCenter);
        default:
            return {};
    }
}

QVariant AvoirsModele::headerData(int section, Qt::Orientation o, int role) const {
    if (o != Qt::Horizontal || role != Qt::DisplayRole) return {};
    // Titles go by position, so they must follow the column order of the model; the four empty
    // ones stand over the action columns. value() returns an empty string for a section beyond the
    // list instead of failing.
    static const QStringList t{QStringLiteral("Avoir"),
                               QStringLiteral("Total"),
                               QStringLiteral("Réglé"),
                               QStringLiteral("Restant"),
                               QString(),
                               QString(),
                               QString(),
                               QString()};
    return t.value(section);
}

// ---------------------------------------------------------------- screen

AvoirsScreen::AvoirsScreen(DatabaseService& db, const SessionUtilisateur& session, ImprimanteTicket& imprimante,
                           const Horloge& horloge, QWidget* parent)
    : QWidget(parent),
      db_(db),
      session_(session),
      imprimante_(imprimante),
      horloge_(horloge),
      service_(db, session, horloge) {
    setObjectName(QStringLiteral("AvoirsScreen"));
    // Must come before _charger(), which calls afficher() at once and so needs all the widgets.
    construire();
    _charger();
}

void AvoirsScreen::construire() {
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(barreTitre(this, icones::recu, QStringLiteral("Avoirs clients")).barre);
    auto* contenu = new QWidget(this);
    auto* c = new QVBoxLayout(contenu);
    c->setContentsMargins(14, 10, 14, 10);
    c->setSpacing(8);
    v->addWidget(contenu, 1);

    c->addWidget(construireOutils(contenu));
    c->addWidget(construireFiltres(contenu));
    // Has to exist before the first afficher(), which asks it whether the list must be hidden. Its
    // callback lets a failed read be tried again with the same view.
    echec_ = new listeperiode::EchecLecture(contenu, QStringLiteral("les avoirs"), [this] { _charger(); });
    c->addWidget(echec_, 0, Qt::AlignTop);
    c->addWidget(construirePile(contenu), 1);
    // Comes last because it touches the widgets of every block built above. The state starts as
    // loading, so the waiting page is the first one set.
    afficher();
}

// The count, the two view switches and the new credit note button.
QWidget* AvoirsScreen::construireOutils(QWidget* contenu) {
    auto* outils = new QWidget(contenu);
    auto* fo = new FluxCentre(outils, 10, 6);
    compte_ = new QLabel(outils);
    compte_->setObjectName(QStringLiteral("compteAvoirs"));
    apparence::texte(compte_, 15, 700);
    fo->addWidget(compte_);
    auto bouton = [outils](const char* nom, const char* variante) {
        auto* b = new QPushButton(outils);
        b->setObjectName(QString::fromLatin1(nom));
        b->setProperty("variante", variante);
        return b;
    };
    // The two switches get no text here: their wording depends on the view, and afficher() sets it
    // on every redraw.
    soldes_ = bouton("basculeSoldes", "contour");
    connect(soldes_, &QPushButton::clicked, this, &AvoirsScreen::basculerSoldes);
    declasses_ = bouton("basculeDeclasses", "contour");
    connect(declasses_, &QPushButton::clicked, this, &AvoirsScreen::basculerDeclasses);
    nouvel_ = bouton("nouvelAvoir", "rempli");
    nouvel_->setText(QStringLiteral("Nouvel avoir"));
    nouvel_->setIcon(icones::icone(icones::plus, RoleCouleur::surAccent));
    connect(nouvel_, &QPushButton::clicked, this, &AvoirsScreen::_nouvelAvoir);
    fo->addWidget(soldes_);
    fo->addWidget(declasses_);
    fo->addWidget(nouvel_);
    return outils;
}

QWidget* AvoirsScreen::construireFiltres(QWidget* contenu) {
    auto* filtres = new QWidget(contenu);
    auto* hf = new QHBoxLayout(filtres);
    hf->setContentsMargins(0, 0, 0, 0);
    recherche_ = new QLineEdit(filtres);
    recherche_->setObjectName(QStringLiteral("rechercheAvoirs"));
    recherche_->setPlaceholderText(QStringLiteral("Rechercher par client ou n° de ticket…"));
    recherche_->setClearButtonEnabled(true);
    recherche_->addAction(icones::icone(icones::loupe, [] { return AppTheme::courant().texteSecondaire; }),
                          QLineEdit::LeadingPosition);
    // Each keystroke filters the notes already in memory; no read is started.
    connect(recherche_, &QLineEdit::textChanged, this, &AvoirsScreen::rechercher);
    validite_ = new QComboBox(filtres);
    validite_->setObjectName(QStringLiteral("validiteAvoirs"));
    validite_->setFixedWidth(160);
    // The item data, not the label, goes into the state. "valides" and "expires" must stay
    // identical to the strings AvoirsEtat compares with, otherwise the choice would filter
    // nothing.
    validite_->addItem(QStringLiteral("Tous"), QStringLiteral("tous"));
    validite_->addItem(QStringLiteral("Valides"), QStringLiteral("valides"));
    validite_->addItem(QStringLiteral("Expirés"), QStringLiteral("expires"));
    // activated fires for a user's choice and not for setCurrentIndex, so choisirValidite can set
    // the box without calling itself again.
    connect(validite_, &QComboBox::activated, this,
            [this](int i) { choisirValidite(validite_->itemData(i).toString()); });
    hf->addWidget(recherche_, 1);
    hf->addWidget(validite_);
    return filtres;
}

// Waiting, empty, the table when wide or the cards when narrow; a click acts on its column.
QStackedWidget* AvoirsScreen::construirePile(QWidget* contenu) {
    pile_ = new QStackedWidget(contenu);
    auto* attente = new QWidget(pile_);
    auto* va = new QVBoxLayout(attente);
    va->addStretch();
    va->addWidget(new Indicateur(28, {}, attente), 0, Qt::AlignCenter);
    va->addStretch();
    vide_ = new QLabel(pile_);
    vide_->setObjectName(QStringLiteral("videAvoirs"));
    vide_->setAlignment(Qt::AlignCenter);
    apparence::ton(vide_, apparence::Ton::secondaire);
    table_ = new QTableView(pile_);
    table_->setObjectName(QStringLiteral("tableAvoirs"));
    modele_ = new AvoirsModele(session_, horloge_, table_);
    table_->setModel(modele_);
    table_->verticalHeader()->hide();
    // The first column holds several lines per note, so row heights must follow the content.
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table_->setSelectionMode(QAbstractItemView::NoSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setShowGrid(false);
    table_->setAlternatingRowColors(true);
    table_->setWordWrap(true);
    connect(table_, &QTableView::clicked, this, [this](const QModelIndex& i) {
        if (!i.isValid()) return;
        // A copy, so that the action does not depend on rows which a reload replaces.
        const Avoir a = modele_->avoir(i.row());
        switch (i.column()) {
            case AvoirsModele::Voir:
                _voirTicket(a);
                break;
            case AvoirsModele::Imprimer:
                _imprimerSurTicket(a);
                break;
            case AvoirsModele::Payer:
                // A click also arrives on cells that show no action, so the condition is checked
                // again before the dialog opens.
                if (AvoirsEtat::payable(a)) _payerAvoir(a);
                break;
            case AvoirsModele::Declasser:
                if (AvoirsEtat::peutDeclasser(session_, a, horloge_.maintenant())) _declasserAvoir(a);
                break;
            default:
                break;
        }
    });
    // The callbacks go by position: view, print, pay, write off. They lead to the same methods as
    // the table's columns, so both layouts behave alike once an action starts.
    cartes_ =
        new CartesAvoirs(session_,
                         {[this](const Avoir& a) { _voirTicket(a); }, [this](const Avoir& a) { _imprimerSurTicket(a); },
                          [this](const Avoir& a) { _payerAvoir(a); }, [this](const Avoir& a) { _declasserAvoir(a); }},
                         pile_);
    // The order of insertion is the page number afficher() uses: 0 waiting, 1 empty, 2 table, 3
    // cards. Moving a line here means changing the numbers there.
    pile_->addWidget(attente);
    pile_->addWidget(vide_);
    pile_->addWidget(table_);
    pile_->addWidget(cartes_);
    return pile_;
}

// Gives the amounts and the action columns fixed widths and leaves the rest to the description.
// With 1000 available, 3 × 170 + 3 × 40 + 70 = 700 are taken and 300 remain for the text.
void AvoirsScreen::disposer() {
    auto* h = table_->horizontalHeader();
    // Sets the mode of all sections, so it must precede the next line, which makes the first
    // column the exception.
    h->setSectionResizeMode(QHeaderView::Fixed);
    h->setSectionResizeMode(AvoirsModele::Avoir_, QHeaderView::Stretch);
    for (int col : {int(AvoirsModele::Total), int(AvoirsModele::Regle), int(AvoirsModele::Restant)})
        h->resizeSection(col, 170);
    for (int col : {int(AvoirsModele::Voir), int(AvoirsModele::Imprimer), int(AvoirsModele::Declasser)})
        h->resizeSection(col, 40);
    h->resizeSection(AvoirsModele::Payer, 70);
}

void AvoirsScreen::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // Crossing the limit needs a full redraw, because the cards are filled just when they are
    // shown and the page changes. On the same side of it, setting the columns again is enough.
    // compact_ still holds the layout of the last afficher().
    if ((width() < kLargeurCartes) != compact_)
        afficher();
    else
        disposer();
}

void AvoirsScreen::afficher() {
    // One instant serves the filter, the count and the cards, so a note expiring during the redraw
    // cannot be listed and yet left out of the count.
    const QDateTime maintenant = horloge_.maintenant();
    const QList<Avoir> l = etat_.avoirsAffiches(maintenant);
    modele_->definir(l);
    compte_->setText(etat_.texteCompte(maintenant));
    // No text means the switch has no purpose in this view, so it is hidden rather than left with
    // its old wording.
    const auto s = etat_.texteBasculeSoldes();
    soldes_->setVisible(s.has_value());
    if (s) soldes_->setText(*s);
    declasses_->setText(etat_.texteBasculeDeclasses());
    vide_->setText(etat_.texteVide());
    // Below 700 the notes are cards.
    compact_ = width() < kLargeurCartes;
    if (compact_) cartes_->definir(l, maintenant);
    // Loading wins over everything, then an empty result, then the width. The test is on the
    // filtered list, so a search without a match shows the empty page with its own text.
    pile_->setCurrentIndex(etat_.chargement ? 0 : (l.isEmpty() ? 1 : (compact_ ? 3 : 2)));
    // Passes whether the loaded list is empty, not the filtered one: a search without a match must
    // not pass for having nothing loaded.
    pile_->setVisible(!echec_->masque(etat_.avoirs.isEmpty()));
    disposer();
}

// Shows the waiting page at once, then reads the view selected at this moment. The task gets
// copies of the service and the view, so it does not touch the screen while it runs.
void AvoirsScreen::_charger() {
    etat_.chargement = true;
    afficher();
    AvoirsService s = service_;
    const AvoirsEtat::Vue vue = etat_.vue();
    tache::lancer(
        this,
        [s, vue]() mutable {
            return vue == AvoirsEtat::Vue::declasses ? s.getAvoirsDeclasses()
                   : vue == AvoirsEtat::Vue::soldes  ? s.getAvoirsSoldes()
                                                     : s.getAvoirsNonSoldes();
        },
        [this](tache::Issue<QList<Avoir>> r) {
            // A failed read keeps the credit notes shown and says so.
            if (echec_->lu(r)) etat_.avoirs = *r;
            // Cleared after a failure too, otherwise the waiting page would stay. termines_
            // likewise counts every load that ends, whatever its result.
            etat_.chargement = false;
            ++termines_;
            afficher();
        });
}

void AvoirsScreen::basculerSoldes() {
    etat_.vueSoldes = !etat_.vueSoldes;
    // Each view has its own read in the service, so the rows in memory cannot serve the other one.
    _charger();
}

void AvoirsScreen::basculerDeclasses() {
    // vueSoldes is left alone, so closing the written-off view returns to the settled notes if
    // they were shown before it.
    etat_.vueDeclasses = !etat_.vueDeclasses;
    _charger();
}

void AvoirsScreen::rechercher(const QString& t) {
    etat_.recherche = t;
    // When code calls this method, setText fires textChanged and enters it once more with the same
    // text; the comparison then stops the cycle. When the user types, the texts are already equal.
    if (recherche_->text() != t) recherche_->setText(t);
    afficher();
}

void AvoirsScreen::choisirValidite(const QString& v) {
    etat_.validite = v;
    // findData gives -1 for an unknown value, which becomes 0, the "Tous" entry. That agrees with
    // the filter, which lets every note through for such a value.
    validite_->setCurrentIndex(std::max(0, validite_->findData(v)));
    afficher();
}

// Needs a register attached to the session and stops with an alert otherwise. The dialog is not
// waited for: the method returns once it is open, and the creation continues in the ferme handler.
void AvoirsScreen::_nouvelAvoir() {
    if (!session_.caisseId()) {
        alerterCaisseRequise(this, QStringLiteral("Vous devez être rattaché à une caisse pour créer un avoir."));
        return;
    }
    auto* d = new DialogueSuperpose(this, responsiveDialogWidth(this, 400));
    d->setObjectName(QStringLiteral("dialogNouvelAvoir"));
    d->definirTitre(icones::recu, QStringLiteral("Nouvel avoir"));
    QLineEdit* client = champAvoir(d, QStringLiteral("Client"), QStringLiteral("avoirClient"));
    client->setPlaceholderText(QStringLiteral("Ordinaire"));
    QLineEdit* montant = champAvoir(d, QStringLiteral("Montant"), QStringLiteral("avoirMontant"));
    montant->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    QLineEdit* motif = champAvoir(d, QStringLiteral("Motif (optionnel)"), QStringLiteral("avoirMotif"));
    QPlainTextEdit* notes = notesAvoir(d, QStringLiteral("Notes (optionnel)"), QStringLiteral("avoirNotes"));
    QPushButton* annuler = actionAvoir(d, QStringLiteral("Annuler"), "annuler", "texte");
    QPushButton* creer = actionAvoir(d, QStringLiteral("Créer"), "creerAvoir", "rempli");
    connect(annuler, &QPushButton::clicked, d, [d] { d->fermer(0); });
    // An amount that cannot be read leaves the dialog open with the input intact; closing with 1
    // therefore means the amount was valid.
    connect(creer, &QPushButton::clicked, d, [d, montant] {
        if (AvoirsEtat::lireMontant(montant->text())) d->fermer(1);
    });
    // The dialog passes on just a number, so the amount is read again from its field. Any result
    // other than 1 is a cancellation.
    connect(d, &CoucheModale::ferme, this, [this, client, montant, motif, notes](int r) {
        if (r != 1) return;
        const auto m = AvoirsEtat::lireMontant(montant->text());
        if (!m) return;
        AvoirsService s = service_;
        // The texts are taken out before the task starts, because the task must not read widgets
        // that may be gone or in use by the window.
        const QString c = client->text().trimmed(), mo = motif->text().trimmed(), n = notes->toPlainText().trimmed();
        tache::lancer(
            this, [=]() mutable { return s.creerAvoir(c, *m, mo, n); },
            [this](tache::Issue<std::optional<Avoir>> e) {
                // Two failures are covered: the task itself failed, or it ran and returned no
                // note. ok() comes first because *e may be read just after it holds.
                if (!e.ok() || !*e) {
                    BarreMessage::erreur(this, tache::texteEchec(e, QStringLiteral("Erreur lors de la création")));
                    return;
                }
                BarreMessage::succes(this, QStringLiteral("Avoir créé"));
                _charger();
                // The first star opens the task's result, the second the optional note inside it;
                // both were checked above.
                proposerTicketAvoir(this, db_, session_, imprimante_, **e);
            });
    });
    d->ouvrir();
    client->setFocus();
}

// Works in two steps: the settings are read first because they decide which payment modes the
// dialog offers, and the dialog is built when they arrive. Here too a register is required.
void AvoirsScreen::_payerAvoir(const Avoir& a) {
    if (!session_.caisseId()) {
        alerterCaisseRequise(this, QStringLiteral("Vous devez être rattaché à une caisse pour payer un avoir."));
        return;
    }
    DatabaseService* db = &db_;
    tache::lancer(
        this, [db] { return ParametresLecture(*db).getConfig(); },
        [this, a](tache::Issue<ConfigCave> r) {
            // A failed read does not block the payment: a default configuration is used, and cash
            // is offered in any case since it depends on no setting.
            const ConfigCave config = r.ok() ? *r : ConfigCave{};
            // Fixed when the dialog is built. The displayed remainder, the check on the button and
            // the check after closing all use this same value.
            const Montant reste = AvoirsEtat::restant(a);
            auto* d = new DialogueSuperpose(this, responsiveDialogWidth(this, 420));
            d->setObjectName(QStringLiteral("dialogPayerAvoir"));
            d->definirTitre(icones::billets, QStringLiteral("Payer l'avoir — ") + a.clientNom);
            auto* info =
                new QLabel(QStringLiteral("Montant restant : ") + texteMontant(reste, StyleMontant::ecran), d->carte());
            info->setObjectName(QStringLiteral("restantAvoir"));
            apparence::texte(info, 15, 700);
            d->contenu()->addWidget(info);
            QLineEdit* montant = champAvoir(d, QStringLiteral("Montant à régler"), QStringLiteral("montantPaiement"));
            montant->setText(QString::number(reste.arrondiUnites()));
            montant->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
            auto* lm = new QLabel(QStringLiteral("Mode de paiement"), d->carte());
            apparence::ton(lm, apparence::Ton::secondaire);
            d->contenu()->addWidget(lm);
            auto* mode = new QComboBox(d->carte());
            mode->setObjectName(QStringLiteral("modePaiementAvoir"));
            // The second argument is the code sent to the service, and the handler below compares
            // it with "especes" to decide on the drawer, so the two must stay equal.
            mode->addItem(QStringLiteral("Espèces"), QStringLiteral("especes"));
            if (config.mobileMoneyActif) mode->addItem(QStringLiteral("Mobile Money"), QStringLiteral("mobile"));
            if (config.carteActif) mode->addItem(QStringLiteral("Carte"), QStringLiteral("carte"));
            d->contenu()->addWidget(mode);
            QPlainTextEdit* notes = notesAvoir(d, QStringLiteral("Notes"), QStringLiteral("notesPaiement"));
            QPushButton* annuler = actionAvoir(d, QStringLiteral("Annuler"), "annuler", "texte");
            QPushButton* valider = actionAvoir(d, QStringLiteral("Valider le paiement"), "validerPaiement", "rempli");
            connect(annuler, &QPushButton::clicked, d, [d] { d->fermer(0); });
            // Refuses zero, text that is no number and anything beyond the remainder and its
            // tolerance; the dialog then stays open.
            connect(valider, &QPushButton::clicked, d, [d, montant, reste] {
                if (AvoirsEtat::lirePaiement(montant->text(), reste)) d->fermer(1);
            });
            connect(d, &CoucheModale::ferme, this, [this, a, reste, montant, mode, notes](int res) {
                if (res != 1) return;
                const auto m = AvoirsEtat::lirePaiement(montant->text(), reste);
                if (!m) return;
                AvoirsService s = service_;
                const QString md = mode->currentData().toString(), n = notes->toPlainText().trimmed();
                const qint64 id = a.id;
                tache::lancer(
                    this, [=]() mutable { return s.payerAvoir(id, *m, md, n); },
                    [this, md](tache::Issue<bool> e) {
                        // Counts every payment attempt that returns, refused or failed ones
                        // included.
                        ++paiements_;
                        // A false from the service counts as a failure just like a failed task;
                        // the drawer stays shut and the list is not reloaded.
                        if (!e.ok() || !*e) {
                            BarreMessage::erreur(
                                this,
                                tache::texteEchec(e, QStringLiteral("Erreur lors du paiement (montant invalide ?)")));
                            return;
                        }
                        // Cash leaves the drawer: it opens, without holding anything up.
                        if (md == u"especes")
                            tache::lancer(
                                nullptr, [imprimante = &imprimante_] { return imprimante->ouvrirTiroir(); },
                                [](tache::Issue<ResultatImpression>) {});
                        // The payment is recorded by now, and the empty handler above drops the
                        // drawer's result, so a drawer that fails to open does not turn this into
                        // an error.
                        BarreMessage::succes(this, QStringLiteral("Paiement enregistré"));
                        _charger();
                    });
            });
            d->ouvrir();
        });
}

// Tests the administrator's right itself; for the table, the expiry and the unpaid state are
// tested by the click handler before the call. The reason is mandatory, and the note is changed
// just after confirmation.
void AvoirsScreen::_declasserAvoir(const Avoir& a) {
    if (!session_.estAdmin()) return;
    auto* d = new DialogueSuperpose(this, responsiveDialogWidth(this, 440));
    d->setObjectName(QStringLiteral("dialogDeclasserAvoir"));
    d->definirTitre(icones::avertissement, QStringLiteral("Déclasser l'avoir — ") + a.clientNom, RoleCouleur::erreur);
    auto* t =
        new QLabel(QStringLiteral("Cet avoir sortira définitivement de la liste des avoirs en attente et basculera "
                                  "dans \"Avoirs déclassés\". Action irréversible."),
                   d->carte());
    t->setWordWrap(true);
    d->contenu()->addWidget(t);
    QPlainTextEdit* motif = notesAvoir(d, QStringLiteral("Motif *"), QStringLiteral("motifDeclassement"));
    QPushButton* annuler = actionAvoir(d, QStringLiteral("Annuler"), "annuler", "texte");
    QPushButton* declasser = actionAvoir(d, QStringLiteral("Déclasser"), "confirmerDeclassement", "danger");
    connect(annuler, &QPushButton::clicked, d, [d] { d->fermer(0); });
    connect(declasser, &QPushButton::clicked, d, [d, motif] {
        // Spaces alone do not count as a reason: the dialog stays open until some text remains
        // after trimming.
        if (!motif->toPlainText().trimmed().isEmpty()) d->fermer(1);
    });
    connect(d, &CoucheModale::ferme, this, [this, a, motif](int r) {
        if (r != 1) return;
        AvoirsService s = service_;
        // Trimmed the same way as in the check, so the text sent is the one that was found
        // non-empty.
        const QString m = motif->toPlainText().trimmed();
        const qint64 id = a.id;
        tache::lancer(
            this, [=]() mutable { return s.declasserAvoir(id, m); },
            [this](tache::Issue<bool> e) {
                // A failed task or a refusal by the service leaves the displayed list as it was;
                // the reload happens on success.
                if (!e.ok() || !*e) {
                    BarreMessage::erreur(this, tache::texteEchec(e, QStringLiteral("Erreur lors du déclassement")));
                    return;
                }
                BarreMessage::succes(this, QStringLiteral("Avoir déclassé"));
                _charger();
            });
    });
    d->ouvrir();
    motif->setFocus();
}

// Reads the shop's and the printer's settings together in one task, since the preview needs both.
// Unlike payment, a failed read stops here with a message, so no ticket is laid out with default
// settings.
void AvoirsScreen::_voirTicket(const Avoir& a) {
    DatabaseService* db = &db_;
    ImprimanteTicket* imprimante = &imprimante_;
    tache::lancer(
        this, [db, imprimante] { return std::pair(ParametresLecture(*db).getConfig(), imprimante->config()); },
        [this, a](tache::Issue<std::pair<ConfigCave, TicketPrinterConfig>> r) {
            if (!r.ok()) {
                BarreMessage::echec(this, r, textesechec::kReglagesImpression);
                return;
            }
            const auto& [boutique, c] = *r;
            avoir_ticket_pdf::apercuAvoirTicket(this, a, boutique, c.formatPapier, c.piedTicket, c.pdfPolice,
                                                c.pdfMargeHautMm, c.pdfMargeMm, c.pdfTaille);
        });
}

// Reads the settings afresh for each print, then takes one of two routes: hand the ticket to the
// relay, or send it to this station's printer in a second task.
void AvoirsScreen::_imprimerSurTicket(const Avoir& a) {
    DatabaseService* db = &db_;
    ImprimanteTicket* imprimante = &imprimante_;
    tache::lancer(
        this, [db, imprimante] { return std::pair(ParametresLecture(*db).getConfig(), imprimante->config()); },
        [this, a](tache::Issue<std::pair<ConfigCave, TicketPrinterConfig>> r) {
            if (!r.ok()) {
                BarreMessage::echec(this, r, textesechec::kReglagesImpression);
                return;
            }
            const auto& [boutique, c] = *r;
            // The relay receives the note's id and kind with the client and amount, and the return
            // keeps the ticket from also being printed here.
            if (c.reporterTicketsSurPc) {
                enfilerImpressionRelais(this, db_, session_, a.clientNom, a.id, QStringLiteral("avoir"), a.montant);
                return;
            }
            // The print task below is tied to no object, so its handler may run after the screen
            // is closed. The guarded pointer turns null then, and the handler leaves without
            // showing a message.
            QPointer<AvoirsScreen> g(this);
            // boutique refers into r, which ends with this handler, so the second task needs its
            // own copy. The printer is passed by address and must outlive the task.
            const ConfigCave b = boutique;
            tache::lancer(
                nullptr,
                [a, b, imprimante = &imprimante_] { return TicketPrinterService::imprimerAvoir(*imprimante, a, b); },
                [g](tache::Issue<ResultatImpression> e) {
                    if (!g) return;
                    // Brings both kinds of failure into one text: the task's own error, or the
                    // message the printer returned. No message gives an empty string, which means
                    // the ticket was sent.
                    const QString erreur = !e.ok() ? e.erreur : e->value_or(QString());
                    if (erreur.isEmpty())
                        BarreMessage::succes(g, QStringLiteral("Ticket envoyé à l'imprimante"));
                    else
                        BarreMessage::erreur(g, erreur);
                });
        });
}
