/*
 * Shows the active salary advances and lets the user record, cancel and print them, with a second
 * window for the settled ones. One table model serves both lists, remapping its columns for the
 * history. The screen reads a period into `etat_.avances`, then draws the rows that `etat_`
 * filters, so footers and table share one source; the history dialog does the same with its own
 * list and filters. Writes go through the service, wrapped in functions that hold copies of what
 * they need, and the shared base classes run them.
 */
#include "screens/personnel/avances_salaire_screen.h"

#include "core/theme/app_theme.h"
#include "core/utils/formatters.h"
#include "core/widgets/apparence.h"
#include "core/widgets/barre_message.h"
#include "core/widgets/confirmation.h"
#include "core/widgets/tache.h"
#include "screens/shared/widgets/cadre_liste_periode.h"
#include "screens/shared/widgets/barre_periode.h"
#include "screens/shared/widgets/champ_date.h"
#include "screens/personnel/impression_personnel.h"
#include "screens/personnel/personnel_etat.h"
#include "screens/personnel/personnel_ui.h"
#include "screens/shared/widgets/mise_en_page.h"
#include "services/commun/droits_session.h"
#include "services/commun/session_utilisateur.h"

#include <QComboBox>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

using namespace personnelecran;

// `session` may be null, as in the history: no row can then be cancelled.
AvancesModele::AvancesModele(const SessionUtilisateur* session, bool historique, QObject* parent)
    : ModeleListe(parent), session_(session), historique_(historique) {}

// Turns a view column into its logical one, so the rest of the model never deals with positions.
// The history has only five columns: its column 4, for example, is `Avance`, and anything outside
// 0 to 4 becomes `NbColonnes`, which matches no cell.
AvancesModele::Colonne AvancesModele::colonne(int c) const {
    if (!historique_) return Colonne(c);
    static const Colonne h[] = {Date, Salarie, Motif, Type, Avance};
    return c >= 0 && c < 5 ? h[c] : NbColonnes;
}

// An index without a row gives an empty value for every role.
QVariant AvancesModele::data(const QModelIndex& i, int role) const {
    const AvanceSalaire* ligneLue = ligne(i);
    if (!ligneLue) return {};
    const AvanceSalaire& a = *ligneLue;
    const Colonne c = colonne(i.column());
    const QColor couleurType = a.estCaisse() ? couleurCaisse() : couleurComptable();
    // Worked out per row from the session's rights at each call, so a change of rights shows at
    // the next repaint. The history flag is tested first and rules cancelling out whatever the
    // session.
    const bool annulable = !historique_ && session_ && AvancesEtat::annulable(a, *session_);
    switch (role) {
        case Qt::DisplayRole:
            switch (c) {
                case Date:
                    return a.dateAvance.toString(kDf);
                case Salarie:
                    return a.employeNom;
                case Motif:
                    return a.motif;
                case Mois:
                    // The month is optional, and the dash tells a month never given from an empty
                    // cell.
                    return a.moisPrelevement ? Formatters::moisAnneeAffichage(*a.moisPrelevement) : QStringLiteral("—");
                case Type:
                    return a.estCaisse() ? QStringLiteral("Caisse") : QStringLiteral("Comptable");
                case Avance:
                    return _nf(a.montant);
                case Paye:
                    return _nf(a.rembourse);
                case Restant:
                    return _nf(a.solde);
                default:
                    return {};
            }
        case Qt::DecorationRole:
        case Qt::ToolTipRole:
            if (c == Imprimer) return celluleImprimer(role);
            if (c == Annuler) return celluleAnnuler(role, annulable);
            return {};
        case Qt::ForegroundRole:
            if (c == Type) return couleurType;
            // In the history the amount takes the repaid colour, since each advance there is
            // settled; in the active list it follows the type's colour, like the type cell.
            if (c == Avance) return historique_ ? couleurRembourse() : couleurType;
            if (c == Paye) return couleurRembourse();
            return {};
        case Qt::BackgroundRole:
            if (c == Type) return teinte(couleurType);
            return {};
        case Qt::FontRole:
            if (c == Avance || c == Restant) {
                QFont f;
                f.setBold(true);
                return f;
            }
            return {};
        case Qt::TextAlignmentRole:
            if (c == Avance || c == Paye || c == Restant) return int(Qt::AlignRight | Qt::AlignVCenter);
            // `c >= Imprimer` covers the action columns, which relies on their standing after the
            // data columns in the enumeration.
            if (c == Mois || c == Type || c >= Imprimer) return int(Qt::AlignCenter);
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        default:
            return {};
    }
}

QVariant AvancesModele::headerData(int section, Qt::Orientation o, int role) const {
    if (o != Qt::Horizontal) return {};
    const Colonne c = colonne(section);
    if (role == Qt::TextAlignmentRole) {
        if (c == Avance || c == Paye || c == Restant) return int(Qt::AlignRight | Qt::AlignVCenter);
        if (c == Mois || c == Type) return int(Qt::AlignCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    }
    if (role != Qt::DisplayRole) return {};
    // Indexed by the logical column, so the order must follow `Colonne`; the two blanks are the
    // print and cancel columns. A title added or moved here without the enumeration would shift
    // the headers.
    static const QStringList titres{"Date",    "Salarié", "Motif", "Mois de prélèvement", "Type", "Avance", "Payé",
                                    "Restant", "",        ""};
    // The remapped history keeps the `Avance` column but names it "Montant", as it has no paid or
    // remaining column beside it to tell it from.
    if (historique_ && c == Avance) return QStringLiteral("Montant");
    // `value` gives an empty title for an index past the end, where `at` would assert.
    return titres.value(int(c));
}

// --- the new-advance dialog ---

DialogAvance::DialogAvance(QWidget* contexte, const AvancesSalaireService& service, const QList<Employe>& employes,
                           TypesPermis permis, const QDate& aujourdhui)
    : DialogMouvementAvance(contexte, service, employes, [](const Employe& e) { return e.nomComplet(); }, permis,
                            aujourdhui,
                            {.nom = QStringLiteral("DialogAvance"),
                             .titre = QStringLiteral("Nouvelle avance sur salaire"),
                             .suffixe = QStringLiteral("Avance"),
                             .caisse = QStringLiteral("Caisse (déduit à l'arrêt)"),
                             .comptable = QStringLiteral("Comptable (hors caisse)"),
                             .texte = QStringLiteral("Motif"),
                             .refus = QStringLiteral("Erreur lors de l'enregistrement"),
                             .perdu = QStringLiteral("l'avance n'est pas enregistrée")}) {
    // The month field and its note join the form that already holds the reason field, so they are
    // laid out with the base dialog's fields.
    QWidget* form = champTexte()->parentWidget();
    // Filled in with the month of the date handed in, not of the system clock, so the dialog
    // follows the screen's clock.
    mois_ = new QLineEdit(Formatters::moisAnneeActuelAffichage(aujourdhui), form);
    mois_->setObjectName(QStringLiteral("moisAvance"));
    formulaire()->addWidget(personnelui::champ(QStringLiteral("Mois de prélèvement (MM-AAAA)"), mois_, form));
    auto* aide = new QLabel(
        QStringLiteral("Indicatif seulement — la déduction reste toujours choisie à la main lors du paiement."), form);
    aide->setWordWrap(true);
    apparence::texte(aide, 11);
    apparence::ton(aide, apparence::Ton::secondaire);
    formulaire()->addWidget(aide);
    // Runs last, once the month field this class adds is in place.
    actualiser();
}

// An advance has no upper limit, unlike a repayment, which is held to the balance; only zero and
// negative amounts are refused.
std::optional<QString> DialogAvance::refusMontant(const Montant& montant) const {
    if (montant <= Montant()) return QStringLiteral("Invalide");
    return std::nullopt;
}

// Gives the base dialog the write to run, leaving it to supply the employee, amount, type, date
// and reason. The month is the one value it doesn't know.
DialogMouvementAvance::Ecriture DialogAvance::ecriture() const {
    // Read and converted to its stored form now, then captured by value: the write never touches
    // the field, so later typing can't change what is sent.
    const QString mois = Formatters::moisAnneeVersStockage(mois_->text());
    return
        [mois](const AvancesSalaireService& s, qint64 employe, Montant montant, const QString& type, const QDate& date,
               const QString& motif) { return s.creerAvance(employe, montant, type, date, motif, mois); };
}

// --- the history of settled advances ---

HistoriqueAvancesDialog::HistoriqueAvancesDialog(QWidget* contexte, const AvancesSalaireService& service,
                                                 QList<Employe> employes, const QDateTime& maintenant)
    : DialogueSuperpose(contexte, personnelui::largeur(contexte, 1000, 1048)),
      service_(service),
      employes_(std::move(employes)),
      au_(maintenant) {
    setObjectName(QStringLiteral("HistoriqueAvancesDialog"));
    // The default period opens a year back, on the first of the month: opened on 15 March 2025, it
    // starts on 1 March 2024 at 00:00.
    const QDate j = maintenant.date().addYears(-1);
    du_ = QDateTime(QDate(j.year(), j.month(), 1), QTime(0, 0));
    definirTitre(icones::horloge, QStringLiteral("Historique des avances soldées"));
    auto* barre = new QWidget(carte());
    auto* h = new QHBoxLayout(barre);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(10);
    auto* periode = new BarrePeriode(du_.date(), au_.date(), barre);
    periode->definirDernierJour(maintenant.date());
    // Each end its own: "Au" keeps the clock's time until a day is picked for it.
    connect(periode->champDu(), &ChampDate::choisie, this, [this](const QDate& d) { du_ = QDateTime(d, QTime(0, 0)); });
    connect(periode->champAu(), &ChampDate::choisie, this, [this](const QDate& d) { au_ = QDateTime(d, QTime(0, 0)); });
    h->addWidget(periode, 0, Qt::AlignBottom);
    auto* employe = new QComboBox(barre);
    employe->setObjectName(QStringLiteral("employeHistorique"));
    employe->addItem(QStringLiteral("Tous les salariés"), QVariant());
    // The employee's id is the item's data, while the first entry carries an invalid value, which
    // the handler below reads as "no filter".
    for (const Employe& e : employes_) employe->addItem(e.nomComplet(), e.id);
    // The employee and type filters act at once on the advances already read. The dates are only
    // stored, and take effect when "Filtrer" starts a new read.
    connect(employe, &QComboBox::activated, this, [this, employe](int i) {
        const QVariant d = employe->itemData(i);
        employe_ = d.isValid() ? std::optional<qint64>(d.toLongLong()) : std::nullopt;
        afficher();
    });
    h->addWidget(employe, 0, Qt::AlignBottom);
    typeChoix_ = new QComboBox(barre);
    typeChoix_->setObjectName(QStringLiteral("typeHistorique"));
    typeChoix_->addItem(QStringLiteral("Tous les types"), QVariant());
    typeChoix_->addItem(QStringLiteral("Caisse"), QStringLiteral("caisse"));
    typeChoix_->addItem(QStringLiteral("Comptable"), QStringLiteral("comptable"));
    connect(typeChoix_, &QComboBox::activated, this, [this](int i) {
        const QVariant d = typeChoix_->itemData(i);
        choisirType(d.isValid() ? std::optional<QString>(d.toString()) : std::nullopt);
    });
    h->addWidget(typeChoix_, 0, Qt::AlignBottom);
    auto* filtrer = miseenpage::bouton(
        QStringLiteral("Filtrer"),
        {.nom = QStringLiteral("filtrerHistorique"), .variante = "contour", .glyphe = icones::loupe}, barre);
    connect(filtrer, &QPushButton::clicked, this, &HistoriqueAvancesDialog::_charger);
    h->addWidget(filtrer, 0, Qt::AlignBottom);
    h->addStretch(1);
    contenu()->addWidget(barre);
    echec_ = new listeperiode::EchecLecture(carte(), QStringLiteral("les avances soldées"), [this] { _charger(); });
    contenu()->addWidget(echec_);

    pile_ = new QStackedWidget(carte());
    auto* attente = new QLabel(QStringLiteral("Chargement..."), pile_);
    attente->setAlignment(Qt::AlignCenter);
    auto* vide = new QLabel(QStringLiteral("Aucune avance soldée ne correspond"), pile_);
    vide->setObjectName(QStringLiteral("videHistorique"));
    vide->setAlignment(Qt::AlignCenter);
    apparence::ton(vide, apparence::Ton::secondaire);
    auto* table = new QTableView(pile_);
    personnelui::preparerTable(table, QStringLiteral("tableHistorique"));
    // No session is needed, as history rows offer no cancelling. The model belongs to the table
    // and is deleted with it.
    modele_ = new AvancesModele(nullptr, true, table);
    table->setModel(modele_);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // The order of these three pages is what `afficher` relies on: 0 waiting, 1 empty, 2 table.
    pile_->addWidget(attente);
    pile_->addWidget(vide);
    pile_->addWidget(table);
    // Leaves 260 pixels of the window for the rest of the dialog, within 180 to 480: a window 600
    // high gives 340, one 900 high gives 480. Without a context widget, 700 is assumed, hence 440.
    const int hauteur = contexte ? contexte->window()->height() : 700;
    pile_->setFixedHeight(std::clamp(hauteur - 260, 180, 480));
    contenu()->addWidget(pile_);
    auto* fermer = new QPushButton(QStringLiteral("Fermer"), carte());
    fermer->setObjectName(QStringLiteral("fermerHistorique"));
    fermer->setProperty("variante", "texte");
    connect(fermer, &QPushButton::clicked, this, [this] { DialogueSuperpose::fermer(0); });
    ajouterAction(fermer);
    // Comes after the model, the stack and the failure line are built, because `afficher` uses all
    // three.
    afficher();
    _charger();
}

// Sets the filter and brings the combo box into line, so a call from code and a choice by the user
// end in the same state.
void HistoriqueAvancesDialog::choisirType(const std::optional<QString>& t) {
    type_ = t;
    // Moving the index from here must not send the combo box's own change signals.
    const QSignalBlocker b(typeChoix_);
    // `findData` answers -1 for a type not in the list; the floor at 0 shows the first entry
    // instead of a blank box.
    typeChoix_->setCurrentIndex(t ? std::max(0, typeChoix_->findData(*t)) : 0);
    afficher();
}

// Redraws from `avances_` and the current filters without reading anything, so it may be called
// after any change of state. While a read runs, the waiting page wins over both the empty page and
// the table.
void HistoriqueAvancesDialog::afficher() {
    const QList<AvanceSalaire> l = _avancesFiltrees();
    modele_->definir(l);
    pile_->setCurrentIndex(chargement_ ? 0 : (l.isEmpty() ? 1 : 2));
    // Never read: no "Aucune avance soldée ne correspond" under the sentence.
    pile_->setVisible(chargement_ || !echec_->masque(avances_.isEmpty()));
}

// Reads the settled advances of the period, showing the waiting page meanwhile. The flag is raised
// before the redraw and lowered before the next one; in another order the page shown would lag
// behind the state.
void HistoriqueAvancesDialog::_charger() {
    chargement_ = true;
    afficher();
    // The read works on copies of the service and both dates, so picking another date while it
    // runs doesn't alter the request, and the reading function needs nothing from the dialog.
    const AvancesSalaireService s = service_;
    const QDateTime du = du_, au = au_;
    tache::lancer(
        this, [s, du, au] { return s.getAvancesSoldees(du, au); },
        [this](tache::Issue<QList<AvanceSalaire>> r) {
            // A failed read keeps the advances shown and says so.
            if (echec_->lu(r)) avances_ = *r;
            chargement_ = false;
            // Counts finished reads, failed ones included.
            ++termines_;
            afficher();
        });
}

// --- the screen ---

AvancesSalaireScreen::AvancesSalaireScreen(DatabaseService& db, const SessionUtilisateur& session,
                                           ImprimanteTicket& imprimante, const Horloge& horloge, QWidget* parent)
    : EcranListeAvances(QStringLiteral("AvancesSalaireScreen"), QStringLiteral("Avances sur salaire"),
                        QStringLiteral("Aucune avance ne correspond"), db, session, imprimante, horloge, parent) {
    // The filter's values "caisse" and "comptable" are the stored types `AvancesEtat::filtrer`
    // compares exactly; only the labels beside them are free to change.
    construireFiltres(new AvancesModele(&session_, false, this), {2, 3, 3, 2, 2, 2, 2, 2}, QStringLiteral("Avances"),
                      {{QStringLiteral("Caisse"), QStringLiteral("caisse")},
                       {QStringLiteral("Comptable"), QStringLiteral("comptable")}});
    // Adding is tied to the right to create advances, while the history button below is added
    // without a check.
    nouveau_ = ajouterNouveau(session_.hasSousAccess(codeDroit(Droit::avancesCreer)), QStringLiteral("Nouvelle avance"),
                              QStringLiteral("nouvelleAvance"), [this] { _ouvrirDialog(); });
    auto* historique = miseenpage::bouton(
        QStringLiteral("Historique"),
        {.nom = QStringLiteral("historiqueAvances"), .variante = "contour", .glyphe = icones::horloge}, this);
    connect(historique, &QPushButton::clicked, this, &AvancesSalaireScreen::_ouvrirHistorique);
    ajouterBouton(historique);
    ajouterTotauxCaisse(QStringLiteral("Restant caisse"), QStringLiteral("Restant comptable"),
                        QStringLiteral("Avances"));
    // The total is passed as a function, so it can be worked out again from the filtered rows
    // instead of being fixed at construction.
    terminer(
        QStringLiteral("Total restant"), QStringLiteral("totalAvances"), [this] { return _nf(etat_.totalRestant()); },
        [this](const AvanceSalaire& a) { _imprimer(a); }, [this](const AvanceSalaire& a) { _annuler(a); });
}

// Hands over the filtered rows, not `etat_.avances`, so the table agrees with the footers, which
// filter the same list.
void AvancesSalaireScreen::afficher() { montrerLignes(modele_, etat_, etat_.avancesAffichees()); }

// Only active advances are read here; settled ones belong to the history. The result replaces the
// whole list, and the employee and type filters are applied afterwards by `etat_`, so changing one
// needs no new read.
void AvancesSalaireScreen::_charger() {
    lirePeriode([](const AvancesSalaireService& s, const QDateTime& du,
                   const QDateTime& au) { return s.getAvancesActives(du, au); },
                QStringLiteral("Les avances sur salaire n'ont pas pu être lues."),
                [this](const QList<AvanceSalaire>& avances) { etat_.avances = avances; });
}

// An advance must belong to an employee, so an empty list stops here with a message instead of
// opening a form that couldn't be filled in.
void AvancesSalaireScreen::_ouvrirDialog() {
    if (etat_.employes.isEmpty()) {
        BarreMessage::erreur(this, QStringLiteral("Créez d'abord un salarié."));
        return;
    }
    // The allowed types are worked out from the session at each opening, not kept from when the
    // screen was built.
    ouvrirDialogue(
        new DialogAvance(this, _service, etat_.employes, AvancesEtat::typesPermis(session_), horloge_.aujourdhui()));
}

// The dialog gets the employees held at this moment and its own copy of the service. An empty list
// is no obstacle here: its filter then offers only "Tous les salariés".
void AvancesSalaireScreen::_ouvrirHistorique() {
    auto* d = new HistoriqueAvancesDialog(this, _service, etat_.employes, horloge_.maintenant());
    d->ouvrir();
    emit dialogOuvert(d);
}

// The id and the service are copied into the write, which runs only after the confirmation; by
// then a new read may have replaced the row that `a` refers to.
void AvancesSalaireScreen::_annuler(const AvanceSalaire& a) {
    const qint64 id = a.id;
    const AvancesSalaireService s = _service;
    annulerApresConfirmation(
        QStringLiteral("Annuler cette avance"), AvancesEtat::questionAnnulation(a),
        QStringLiteral("confirmationAnnulationAvance"), [s, id] { return s.annulerAvance(id); },
        QStringLiteral("Avance annulée"));
}

// The row is captured by value because the document is built only once the configuration is handed
// over, when the reference received here may no longer be valid.
void AvancesSalaireScreen::_imprimer(const AvanceSalaire& a) {
    imprimer(QStringLiteral("Impression avance sur salaire"),
             [a](const ConfigCave& config) { return impressionpersonnel::avance(AvancesEtat::document(a, config)); });
}
