/*
 * Puts salary payments into a table and turns clicks on its icon cells into printing, modification
 * or cancellation. What is shown comes from etat_: the date bounds decide what _charger() reads,
 * the employee and mode filters decide which of the read payments afficher() hands to the model,
 * and the totals are computed from the same state. SalairesModele asks SalairesEtat and the
 * session, cell by cell, what may be done with a payment. Database work is handed over as lambdas
 * holding copies, and its results come back into etat_ or into a dialog.
 */
#include "screens/personnel/salaires_screen.h"

#include "core/theme/app_theme.h"
#include "core/utils/formatters.h"
#include "core/widgets/apparence.h"
#include "core/widgets/barre_message.h"
#include "core/widgets/confirmation.h"
#include "core/widgets/dialogue_superpose.h"
#include "core/widgets/tache.h"
#include "screens/shared/widgets/champ_date.h"
#include "screens/personnel/dialogs_paiement.h"
#include "screens/personnel/impression_personnel.h"
#include "screens/personnel/personnel_ui.h"
#include "screens/shared/widgets/barre_titre.h"
#include "screens/shared/widgets/mise_en_page.h"
#include "services/commun/droits_session.h"
#include "services/parametres/parametres_service.h"
#include "services/commun/session_utilisateur.h"

#include <QComboBox>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

using namespace personnelecran;

// The session is held by reference and must outlive the model: data() consults it whenever an icon
// cell is drawn.
SalairesModele::SalairesModele(const SessionUtilisateur& session, QObject* parent)
    : ModeleListe(parent), session_(session) {}

// The view calls this for one cell and one role at a time. An index without a payment behind it
// gives an empty QVariant, which Qt takes as "nothing to show".
QVariant SalairesModele::data(const QModelIndex& i, int role) const {
    const SalairePaiement* ligneLue = ligne(i);
    if (!ligneLue) return {};
    const SalairePaiement& p = *ligneLue;
    const int c = i.column();
    // Worked out before the switch because the text, the tooltip and the colour of the deduction
    // cell all depend on it.
    const Montant deduction = SalairesEtat::deduit(p);
    const bool deduit = deduction > Montant();
    switch (role) {
        case Qt::DisplayRole:
            switch (c) {
                case Date:
                    return p.date_paiement.toString(kDf);
                case Salarie:
                    return p.employe_nom;
                case Periode:
                    return Formatters::moisAnneeAffichage(p.periode);
                case Brut:
                    return texteMontant(p.montant_brut, StyleMontant::document);
                case Deduction:
                    // A payment without deduction shows a dash instead of a negative zero; a real
                    // deduction gets its minus sign here, the amount itself being positive.
                    return deduit ? QStringLiteral("-") + texteMontant(deduction, StyleMontant::document)
                                  : QStringLiteral("—");
                case Net:
                    return texteMontant(p.montant_net, StyleMontant::document);
                case Mode:
                    return _modeLabel(p.mode_paiement);
                default:
                    return {};
            }
        case Qt::DecorationRole:
        case Qt::ToolTipRole:
            // The column has room for one amount, so the tooltip gives the advance and the
            // sanction separately. Both roles share this branch because the icon cells receive the
            // role and answer for either.
            if (role == Qt::ToolTipRole && c == Deduction && deduit)
                return QStringLiteral("Avance : %1 · Sanction : %2")
                    .arg(texteMontant(p.deduction_avance, StyleMontant::document),
                         texteMontant(p.deduction_sanction, StyleMontant::document));
            if (c == Imprimer) return celluleImprimer(role, QStringLiteral("Imprimer le bulletin"));
            if (c == Modifier) return celluleModifier(role, SalairesEtat::modifiable(p, session_));
            if (c == Annuler) return celluleAnnuler(role, SalairesEtat::annulable(p, session_));
            return {};
        case Qt::ForegroundRole:
            if (c == Deduction) return AppTheme::couleur(deduit ? RoleCouleur::erreur : RoleCouleur::inactif);
            if (c == Net) return AppTheme::couleur(RoleCouleur::succes);
            return {};
        case Qt::FontRole:
            if (c == Net) {
                QFont f;
                f.setBold(true);
                return f;
            }
            return {};
        case Qt::TextAlignmentRole:
            if (c == Brut || c == Deduction || c == Net) return int(Qt::AlignRight | Qt::AlignVCenter);
            // Relies on the order of the enumeration: Imprimer, Modifier and Annuler come last, so
            // a text column added after Imprimer would be centred too.
            if (c == Mode || c >= Imprimer) return int(Qt::AlignCenter);
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        default:
            return {};
    }
}

QVariant SalairesModele::headerData(int section, Qt::Orientation o, int role) const {
    if (o != Qt::Horizontal) return {};
    // Mirrors the alignments of data(); a column whose alignment changes there must change here as
    // well, or its title no longer sits over its values.
    if (role == Qt::TextAlignmentRole) {
        if (section == Brut || section == Deduction || section == Net) return int(Qt::AlignRight | Qt::AlignVCenter);
        if (section == Mode) return int(Qt::AlignCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    }
    if (role != Qt::DisplayRole) return {};
    // Read by position, so the order must follow Colonne: ten titles for ten columns, the last
    // three empty above the icons. A section out of range gives an empty string.
    static const QStringList titres{"Date", "Salarié", "Période", "Brut", "Déduction", "Net payé", "Mode", "", "", ""};
    return titres.value(section);
}

SalairesScreen::SalairesScreen(DatabaseService& db, const SessionUtilisateur& session, ImprimanteTicket& imprimante,
                               const Horloge& horloge, QWidget* parent)
    : EcranListePersonnel(QStringLiteral("SalairesScreen"), icones::billets, QStringLiteral("Paiement des salaires"),
                          QStringLiteral("Aucun paiement ne correspond"), db, session, imprimante, horloge, parent),
      service_(db, session),
      employesService_(db, session),
      avancesService_(db, session),
      sanctionsService_(db, session),
      paramsService_(db, session),
      primesCalculService_(db),
      etat_(horloge.aujourdhui()) {
    suffixe_ = QStringLiteral("Salaires");
    // The period of the payments may run past today.
    jusquAujourdhui_ = false;
    largeurMinListe_ = 560;
    margeListe_ = 12;
    modele_ = new SalairesModele(session_, this);
    // Seven figures for the columns Date to Mode, then 3 for the icon columns: 7 + 3 = 10, which
    // is NbColonnes. The state keeps plain days while the frame takes date-times, hence
    // startOfDay().
    construireCadre(modele_, {2, 3, 2, 2, 2, 2, 2}, 3, etat_.du.startOfDay(), etat_.au.startOfDay());
    // The fields deliver a date-time; its hour is dropped here, so the bounds of this screen stay
    // whole days.
    surDu = [this](const QDateTime& d) { definirDu(d.date()); };
    surAu = [this](const QDateTime& d) { definirAu(d.date()); };
    employe_ = ajouterChoixEmploye(QStringLiteral("filtreEmployeSalaires"),
                                   [this](std::optional<qint64> id) { choisirEmploye(id); });
    mode_ = ajouterChoixTexte(QStringLiteral("filtreModeSalaires"), 0,
                              [this](const std::optional<QString>& v) { choisirMode(v); });
    // The entry without data comes first and stands for no filter; the modes added after it carry
    // their value.
    mode_->addItem(QStringLiteral("Tous les modes"), QVariant());
    for (const auto& [libelle, valeur] : modesPaiement(true, true)) mode_->addItem(libelle, valeur);
    nouveau_ =
        ajouterNouveau(session_.hasSousAccess(codeDroit(Droit::salairesCreer)), QStringLiteral("Nouveau paiement"),
                       QStringLiteral("nouveauPaiement"), [this] { _ouvrirDialog(); });
    // The total is given as a function reading etat_, not as a finished text, so it can be
    // computed again whenever the state has changed.
    deductions_ = ajouterTotal(QStringLiteral("Déductions"), QStringLiteral("totalDeductionsSalaires"), 14,
                               apparence::Ton::erreur,
                               [this] { return texteMontant(etat_.totalDeduit(), StyleMontant::document); });
    net_ = ajouterTotal(QStringLiteral("Total net payé"), QStringLiteral("totalNetSalaires"), 18, apparence::Ton::aucun,
                        [this] { return texteMontant(etat_.totalNet(), StyleMontant::document); });
    // The payment is copied because a reference into the model would not survive a reload of its
    // rows. A click is reported for any cell, even one whose action is refused, so the tests that
    // data() uses for the icons are made again before acting. Printing has no condition.
    surClic([this](int rang, int colonne) {
        const SalairePaiement p = modele_->paiement(rang);
        if (colonne == SalairesModele::Imprimer) _imprimer(p);
        if (colonne == SalairesModele::Modifier && SalairesEtat::modifiable(p, session_)) _ouvrirDialogModif(p);
        if (colonne == SalairesModele::Annuler && SalairesEtat::annulable(p, session_)) _annuler(p);
    });
    // The frame is filled from the initial state first, then the read is started. These calls
    // belong in this constructor: from the base constructor, the overrides of afficher() and
    // _charger() would not be reached.
    remplirChoixEmployes(employe_, etat_.employes, etat_.employe);
    afficher();
    _charger();
}

void SalairesScreen::afficher() { montrerLignes(modele_, etat_, etat_.paiementsFiltres()); }

// Services and bounds are copied first, so that the reading lambda holds nothing of the screen and
// keeps the range it was started with, even if etat_ changes meanwhile.
void SalairesScreen::_charger() {
    const SalairesService s = service_;
    const EmployesService e = employesService_;
    const AvancesSalaireService a = avancesService_;
    const QDate du = etat_.du, au = etat_.au;
    struct Lu {
        QList<SalairePaiement> paiements;
        QList<Employe> employes;
        QHash<qint64, Montant> soldes;
    };
    lireListe(
        etat_.chargement,
        [s, e, a, du, au] {
            // The three reads travel in one result, so payments, employees and balances are
            // replaced together or, on failure, not at all.
            return Lu{s.getPaiements(du, au), e.getEmployes(), a.getSoldesParEmploye()};
        },
        QStringLiteral("Les paiements de salaires n'ont pas pu être lus."),
        [this](const Lu& l) {
            etat_.paiements = l.paiements;
            etat_.employes = l.employes;
            etat_.soldes = l.soldes;
            // The choice is rebuilt from the new employees, with the current filter passed along
            // so that a reload does not lose it.
            remplirChoixEmployes(employe_, etat_.employes, etat_.employe);
        });
}

void SalairesScreen::definirDu(const QDate& d) { poserBorne(etat_.du, champDu(), d); }

void SalairesScreen::definirAu(const QDate& d) { poserBorne(etat_.au, champAu(), d); }

void SalairesScreen::choisirEmploye(std::optional<qint64> id) { choisirFiltre(etat_.employe, employe_, id); }

void SalairesScreen::choisirMode(const std::optional<QString>& mode) { choisirFiltre(etat_.mode, mode_, mode); }

// Employees and balances come from the last _charger(), while the configuration is read anew at
// each opening. With no employee in the state, including before the first read has delivered, a
// message replaces the dialog.
void SalairesScreen::_ouvrirDialog() {
    if (etat_.employes.isEmpty()) {
        BarreMessage::erreur(this, QStringLiteral("Créez d'abord un salarié."));
        return;
    }
    DatabaseService* db = &db_;
    tache::lancer(
        this, [db] { return ParametresLecture(*db).getConfig(); },
        [this](tache::Issue<ConfigCave> r) {
            // A failed read does not block the payment: the dialog then opens with the default
            // values of ConfigCave.
            const ConfigCave config = r.ok() ? *r : ConfigCave{};
            ouvrirDialogue(new DialogPaiementSalaire(
                this, {service_, sanctionsService_, paramsService_, primesCalculService_, avancesService_},
                etat_.employes, etat_.soldes, horloge_.aujourdhui(), config.mobileMoneyActif, config.carteActif));
        });
}

// The payment is captured by value because the caller's copy, local to the click handler, may be
// gone when the configuration arrives.
void SalairesScreen::_ouvrirDialogModif(const SalairePaiement& p) {
    DatabaseService* db = &db_;
    tache::lancer(
        this, [db] { return ParametresLecture(*db).getConfig(); },
        [this, p](tache::Issue<ConfigCave> r) {
            const ConfigCave config = r.ok() ? *r : ConfigCave{};
            ouvrirDialogue(new DialogModifierPaiementSalaire(this, service_, p, horloge_.aujourdhui(),
                                                             config.mobileMoneyActif, config.carteActif));
        });
}

// The identifier alone goes into the cancelling lambda; the full payment serves just to word the
// question.
void SalairesScreen::_annuler(const SalairePaiement& p) {
    const qint64 id = p.id;
    const SalairesService s = service_;
    annulerApresConfirmation(
        QStringLiteral("Annuler ce paiement"), SalairesEtat::questionAnnulation(p),
        QStringLiteral("confirmationAnnulationPaiement"), [s, id] { return s.annulerPaiement(id); },
        QStringLiteral("Paiement annulé"));
}

// Payment and employees are copied, so the payslip is built from what was on screen at the click,
// even if the list is reloaded before the configuration is there.
void SalairesScreen::_imprimer(const SalairePaiement& p) {
    const QList<Employe> employes = etat_.employes;
    imprimer(QStringLiteral("Impression bulletin de paie"), [p, employes](const ConfigCave& config) {
        return impressionpersonnel::bulletin(SalairesEtat::document(p, employes, config));
    });
}
