/*
 * Shows the repayments of salary advances over a period, and lets the user record, cancel or print
 * one. _charger reads the repayments and the balances together into etat_, afficher passes the
 * rows on to RemboursementsModele, and the footer functions read their totals from the same etat_.
 * The balances also decide who appears in DialogRemboursement and the highest amount it accepts.
 * The dialog supplies only its balance line, its amount check and its write call, and leaves the
 * rest to DialogMouvementAvance.
 */
#include "screens/personnel/remboursements_avance_screen.h"

#include "core/theme/app_theme.h"
#include "core/widgets/apparence.h"
#include "core/widgets/barre_message.h"
#include "core/widgets/confirmation.h"
#include "screens/personnel/impression_personnel.h"
#include "screens/personnel/personnel_etat.h"
#include "screens/personnel/personnel_ui.h"
#include "services/commun/droits_session.h"
#include "services/commun/session_utilisateur.h"

#include <QComboBox>
#include <QFont>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace personnelecran;

namespace {

// Any type other than "caisse" and "salaire" takes the accounting colour, the same fallback as the
// label in data(), so text and colour agree.
QColor couleurRemboursement(const QString& type) {
    if (type == u"caisse") return couleurCaisse();
    if (type == u"salaire") return couleurSalaire();
    return couleurComptable();
}

}  // namespace

RemboursementsModele::RemboursementsModele(const SessionUtilisateur& session, QObject* parent)
    : ModeleListe(parent), session_(session) {}

QVariant RemboursementsModele::data(const QModelIndex& i, int role) const {
    const RemboursementAvance* ligneLue = ligne(i);
    // An index without a repayment behind it yields an empty value for every role.
    if (!ligneLue) return {};
    const RemboursementAvance& r = *ligneLue;
    const int c = i.column();
    // Depends on both the row and the session, so the cancel cell can differ from one row to the
    // next.
    const bool annulable = RemboursementsEtat::annulable(r, session_);
    switch (role) {
        case Qt::DisplayRole:
            switch (c) {
                case Date:
                    return r.dateRemboursement.toString(kDf);
                case Salarie:
                    return r.employeNom;
                case Notes:
                    return r.notes;
                case Type:
                    return r.type == u"caisse"    ? QStringLiteral("Caisse")
                           : r.type == u"salaire" ? QStringLiteral("Sur salaire")
                                                  : QStringLiteral("Comptable");
                case Montant_:
                    return _nf(r.montant);
                default:
                    return {};
            }
        // Icon and tooltip share one branch because the cell helpers receive the role and answer
        // for either. Only the two button columns have them.
        case Qt::DecorationRole:
        case Qt::ToolTipRole:
            if (c == Imprimer) return celluleImprimer(role);
            if (c == Annuler) return celluleAnnuler(role, annulable);
            return {};
        case Qt::ForegroundRole:
            if (c == Type) return couleurRemboursement(r.type);
            if (c == Montant_) return couleurRembourse();
            return {};
        case Qt::BackgroundRole:
            // The tint is made from the text colour of the same cell, so a type's two colours
            // change together.
            if (c == Type) return teinte(couleurRemboursement(r.type));
            return {};
        case Qt::FontRole:
            if (c == Montant_) {
                QFont f;
                f.setWeight(QFont::DemiBold);
                return f;
            }
            return {};
        case Qt::TextAlignmentRole:
            // The amount must be tested before the next line, whose comparison also covers it and
            // would centre it.
            if (c == Montant_) return int(Qt::AlignRight | Qt::AlignVCenter);
            // Relies on the column order: Type and the columns after it are centred, so a text
            // column added after Type would be centred too.
            if (c >= Type) return int(Qt::AlignCenter);
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        default:
            return {};
    }
}

QVariant RemboursementsModele::headerData(int section, Qt::Orientation o, int role) const {
    if (o != Qt::Horizontal) return {};
    if (role == Qt::TextAlignmentRole) {
        if (section == Montant_) return int(Qt::AlignRight | Qt::AlignVCenter);
        if (section == Type) return int(Qt::AlignCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    }
    if (role != Qt::DisplayRole) return {};
    // The titles follow the order of the columns, and the last two are blank because those columns
    // hold the print and cancel buttons. value() returns an empty string for a section past the
    // end, where at() would assert.
    static const QStringList titres{"Date", "Salarié", "Notes", "Type", "Montant", "", ""};
    return titres.value(section);
}

// --- the repayment dialog ---

DialogRemboursement::DialogRemboursement(QWidget* contexte, const AvancesSalaireService& service,
                                         const QList<Employe>& employes, QHash<qint64, Montant> soldes,
                                         TypesPermis permis, const QDate& aujourdhui)
    : DialogMouvementAvance(contexte, service, employes,
                            [&soldes](const Employe& e) {
                                // Reads the constructor's parameter by reference. The base class
                                // is built before the members, so the balances are still there
                                // when the base constructor runs; they are moved into soldes_
                                // right after it. This function must not be called later than
                                // that.
                                return e.nomComplet() + QStringLiteral(" (solde : ") + _nf(soldes.value(e.id)) + u')';
                            },
                            permis, aujourdhui,
                            {.nom = QStringLiteral("DialogRemboursement"),
                             .titre = QStringLiteral("Nouveau remboursement"),
                             .suffixe = QStringLiteral("Remboursement"),
                             .caisse = QStringLiteral("Caisse"),
                             .comptable = QStringLiteral("Comptable"),
                             .texte = QStringLiteral("Notes"),
                             .refus = QStringLiteral("Montant supérieur au solde dû, ou erreur."),
                             .perdu = QStringLiteral("le remboursement n'est pas enregistré")}),
      soldes_(std::move(soldes)) {
    // Created once the base has built the employee block, and given the widget of that block as
    // its parent.
    solde_ = new QLabel(blocEmploye()->parentWidget());
    solde_->setObjectName(QStringLiteral("soldeRemboursement"));
    apparence::texte(solde_, 11);
    apparence::ton(solde_, apparence::Ton::secondaire);
    blocEmploye()->addWidget(solde_);
    // While the base constructor runs, a virtual call cannot reach this class's version, so the
    // first balance is written here. It must come after solde_ is created, since actualiser() uses
    // the label without testing it.
    actualiser();
}

// Gives zero when no employee is chosen, and also when the chosen one has no entry in the
// balances. The employee's id is read from the data of the selected item.
Montant DialogRemboursement::_solde() const {
    return choixEmploye()->currentIndex() < 0 ? Montant() : soldes_.value(choixEmploye()->currentData().toLongLong());
}

// Rewrites the balance line for the current choice, then lets the base refresh its own part.
void DialogRemboursement::actualiser() {
    solde_->setText(QStringLiteral("Solde dû : ") + _nf(_solde()));
    DialogMouvementAvance::actualiser();
}

// The limit is the balance copied when the dialog opened. A repayment recorded elsewhere since
// then is not taken into account by this check.
std::optional<QString> DialogRemboursement::refusMontant(const Montant& montant) const {
    return RemboursementsEtat::erreurMontant(montant, _solde());
}

DialogMouvementAvance::Ecriture DialogRemboursement::ecriture() const {
    // Captures nothing: service, employee and typed values all arrive as arguments, so the
    // function stays usable without the dialog.
    return [](const AvancesSalaireService& s, qint64 employe, Montant montant, const QString& type, const QDate& date,
              const QString& notes) { return s.creerRemboursement(employe, montant, type, date, notes); };
}

// --- the screen ---

RemboursementsAvanceScreen::RemboursementsAvanceScreen(DatabaseService& db, const SessionUtilisateur& session,
                                                       ImprimanteTicket& imprimante, const Horloge& horloge,
                                                       QWidget* parent)
    : EcranListeAvances(QStringLiteral("RemboursementsAvanceScreen"), QStringLiteral("Remboursements"),
                        QStringLiteral("Aucun remboursement ne correspond"), db, session, imprimante, horloge, parent) {
    // Each filter choice pairs its label with the type code stored on the repayment. Repayments
    // made through a salary can be filtered here too.
    construireFiltres(new RemboursementsModele(session_, this), {2, 3, 4, 2, 2}, QStringLiteral("Remboursements"),
                      {{QStringLiteral("Caisse"), QStringLiteral("caisse")},
                       {QStringLiteral("Comptable"), QStringLiteral("comptable")},
                       {QStringLiteral("Sur salaire"), QStringLiteral("salaire")}});
    // One of the two rights is enough to get the button. Which types the dialog then offers is
    // settled by typesPermis when it opens.
    nouveau_ = ajouterNouveau(session_.hasSousAccess(codeDroit(Droit::remboursementCaisse)) ||
                                  session_.hasSousAccess(codeDroit(Droit::remboursementComptable)),
                              QStringLiteral("Nouveau remboursement"), QStringLiteral("nouveauRemboursement"),
                              [this] { _ouvrirDialog(); });
    ajouterTotauxCaisse(QStringLiteral("Caisse"), QStringLiteral("Comptable"), QStringLiteral("Remboursements"));
    // Like the other totals, this passes a function and not a value: it reads etat_ when it runs,
    // so it gives the figures of the latest load.
    salaire_ = ajouterTotal(QStringLiteral("Sur salaire"), QStringLiteral("totalSalaireRemboursements"), 14,
                            apparence::Ton::secondaire, [this] { return _nf(etat_.totalSalaire()); });
    terminer(
        QStringLiteral("Total"), QStringLiteral("totalRemboursements"), [this] { return _nf(etat_.total()); },
        [this](const RemboursementAvance& r) { _imprimer(r); }, [this](const RemboursementAvance& r) { _annuler(r); });
}

void RemboursementsAvanceScreen::afficher() { montrerLignes(modele_, etat_, etat_.remboursementsAffiches()); }

void RemboursementsAvanceScreen::_charger() {
    // The balances say who may repay and how much.
    lirePeriode(
        [](const AvancesSalaireService& s, const QDateTime& du, const QDateTime& au) {
            // Both lists come back from one reading and are stored together below, so the rows and
            // the balances are replaced at the same time.
            return std::pair{s.getRemboursements(du, au), s.getSoldesParEmploye()};
        },
        QStringLiteral("Les remboursements d'avances n'ont pas pu être lus."),
        [this](const std::pair<QList<RemboursementAvance>, QHash<qint64, Montant>>& l) {
            etat_.remboursements = l.first;
            etat_.soldes = l.second;
        });
}

void RemboursementsAvanceScreen::_ouvrirDialog() {
    const QList<Employe> employes = etat_.employesAvecSolde();
    // Without a balance to repay the dialog would have no employee to choose, so a message
    // replaces it.
    if (employes.isEmpty()) {
        BarreMessage::erreur(this, QStringLiteral("Aucun salarié n'a d'avance en cours."));
        return;
    }
    // The dialog takes the balances by value, so a reload of the screen while it is open does not
    // change the limits it works with.
    ouvrirDialogue(new DialogRemboursement(this, _service, employes, etat_.soldes,
                                           RemboursementsEtat::typesPermis(session_), horloge_.aujourdhui()));
}

void RemboursementsAvanceScreen::_annuler(const RemboursementAvance& r) {
    // A repayment of this type is a deduction made on a salary, so it is refused with the
    // service's own text before any confirmation is asked.
    if (r.type == u"salaire") {
        BarreMessage::erreur(this, AvancesSalaireService::kTexteDeductionSalaire);
        return;
    }
    // The id and the service are copied because the write runs after the user's answer. By then a
    // reload may have replaced the list that the row came from.
    const qint64 id = r.id;
    const AvancesSalaireService s = _service;
    annulerApresConfirmation(
        QStringLiteral("Annuler ce remboursement"), RemboursementsEtat::questionAnnulation(r),
        QStringLiteral("confirmationAnnulationRemboursement"), [s, id] { return s.annulerRemboursement(id); },
        QStringLiteral("Remboursement annulé"));
}

void RemboursementsAvanceScreen::_imprimer(const RemboursementAvance& r) {
    // The repayment is captured by value, and its document is built only when the shop's
    // configuration is handed in.
    imprimer(QStringLiteral("Impression remboursement"), [r](const ConfigCave& config) {
        return impressionpersonnel::remboursement(RemboursementsEtat::document(r, config));
    });
}
