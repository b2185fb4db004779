#include "screens/personnel/remboursements_avance_screen.h"

#include "core/theme/app_theme.h"
#include "core/utils/formatters.h"
#include "core/widgets/apparence.h"
#include "core/widgets/barre_message.h"
#include "core/widgets/confirmation.h"
#include "core/widgets/tache.h"
#include "screens/shared/widgets/champ_date.h"
#include "screens/personnel/impression_personnel.h"
#include "screens/personnel/personnel_etat.h"
#include "screens/personnel/personnel_ui.h"
#include "screens/shared/widgets/mise_en_page.h"
#include "services/caisse/caisse_service.h"
#include "services/commun/droits_session.h"
#include "services/commun/echec_enregistrement.h"
#include "services/commun/session_utilisateur.h"

#include <QComboBox>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using namespace personnelecran;

namespace {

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
    if (!ligneLue) return {};
    const RemboursementAvance& r = *ligneLue;
    const int c = i.column();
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
            if (c == Montant_) return int(Qt::AlignRight | Qt::AlignVCenter);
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
    static const QStringList titres{"Date", "Salarié", "Notes", "Type", "Montant", "", ""};
    return titres.value(section);
}

// --- the repayment dialog ---

DialogRemboursement::DialogRemboursement(QWidget* contexte, const AvancesSalaireService& service,
                                         QList<Employe> employes, QHash<qint64, Montant> soldes, TypesPermis permis,
                                         const QDate& aujourdhui)
    : DialogueSuperpose(contexte, personnelui::largeur(contexte, 480, 560)),
      service_(service),
      employes_(std::move(employes)),
      soldes_(std::move(soldes)),
      permis_(permis),
      type_(permis.initial()) {
    setObjectName(QStringLiteral("DialogRemboursement"));
    definirFermableDehors(false);
    definirTitre(icones::billets, QStringLiteral("Nouveau remboursement"));
    const bool large = personnelui::largeur(contexte, 480, 560) >= 400;
    auto* form = new QWidget(carte());
    auto* v = new QVBoxLayout(form);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(10);
    employe_ = new QComboBox(form);
    employe_->setObjectName(QStringLiteral("employeRemboursement"));
    for (const Employe& e : employes_)
        employe_->addItem(e.nomComplet() + QStringLiteral(" (solde : ") + _nf(soldes_.value(e.id)) + u')', e.id);
    connect(employe_, &QComboBox::activated, this, [this](int) { actualiser(); });
    auto* blocEmploye = new QWidget(form);
    auto* ve = new QVBoxLayout(blocEmploye);
    ve->setContentsMargins(0, 0, 0, 0);
    ve->setSpacing(2);
    ve->addWidget(personnelui::champ(QStringLiteral("Salarié *"), employe_, blocEmploye));
    solde_ = new QLabel(blocEmploye);
    solde_->setObjectName(QStringLiteral("soldeRemboursement"));
    apparence::texte(solde_, 11);
    apparence::ton(solde_, apparence::Ton::secondaire);
    ve->addWidget(solde_);
    v->addWidget(blocEmploye);
    typeChoix_ = new QComboBox(form);
    typeChoix_->setObjectName(QStringLiteral("typeRemboursement"));
    for (const auto& [libelle, valeur] : permis_.options(QStringLiteral("Caisse"), QStringLiteral("Comptable")))
        typeChoix_->addItem(libelle, valeur);
    typeChoix_->setCurrentIndex(typeChoix_->findData(type_));
    connect(typeChoix_, &QComboBox::activated, this, [this](int i) {
        type_ = typeChoix_->itemData(i).toString();
        actualiser();
    });
    montant_ = personnelui::champMontant(QStringLiteral("montantRemboursement"), form);
    QWidget* champType = personnelui::champ(QStringLiteral("Type *"), typeChoix_, form);
    QWidget* champMontant = personnelui::champ(QStringLiteral("Montant *"), montant_, form, &erreurMontant_);
    personnelui::ligneTypeMontant(v, champType, champMontant, large);
    date_ = new ChampDate(QStringLiteral("Date *"), aujourdhui, form);
    date_->definirDernierJour(aujourdhui);
    v->addWidget(date_);
    notes_ = new QLineEdit(form);
    notes_->setObjectName(QStringLiteral("notesRemboursement"));
    notes_->setPlaceholderText(QStringLiteral("Notes"));
    v->addWidget(notes_);
    contenu()->addWidget(form);

    annuler_ = new QPushButton(QStringLiteral("Annuler"), carte());
    annuler_->setObjectName(QStringLiteral("annulerRemboursement"));
    annuler_->setProperty("variante", "texte");
    connect(annuler_, &QPushButton::clicked, this, [this] { fermer(0); });
    enregistrer_ = miseenpage::bouton(
        QStringLiteral("Enregistrer"),
        {.nom = QStringLiteral("enregistrerRemboursement"), .variante = "rempli", .glyphe = icones::disquette},
        carte());
    connect(enregistrer_, &QPushButton::clicked, this, &DialogRemboursement::_sauvegarder);
    ajouterAction(annuler_);
    ajouterAction(enregistrer_);
    actualiser();
}

Montant DialogRemboursement::_solde() const {
    return employe_->currentIndex() < 0 ? Montant() : soldes_.value(employe_->currentData().toLongLong());
}

void DialogRemboursement::actualiser() {
    solde_->setText(QStringLiteral("Solde dû : ") + _nf(_solde()));
    enregistrer_->setEnabled(!enregistrement_ && permis_.permet(type_));
    enregistrer_->setText(enregistrement_ ? QStringLiteral("Enregistrement...") : QStringLiteral("Enregistrer"));
    annuler_->setEnabled(!enregistrement_);
}

void DialogRemboursement::_sauvegarder() {
    if (enregistrement_ || !permis_.permet(type_)) return;
    const Montant montant = Montant::lireChiffres(montant_->text());
    const std::optional<QString> erreur = RemboursementsEtat::erreurMontant(montant, _solde());
    erreurMontant_->setText(erreur.value_or(QString()));
    erreurMontant_->setVisible(erreur.has_value());
    if (erreur || employe_->currentIndex() < 0) return;
    enregistrement_ = true;
    actualiser();
    const AvancesSalaireService s = service_;
    const qint64 employe = employe_->currentData().toLongLong();
    const QString type = type_;
    const QDate date = date_->date();
    const QString notes = notes_->text().trimmed();
    tache::lancer(
        this,
        [s, employe, montant, type, date, notes] {
            personnelui::IssueEcriture i;
            try {
                i.ok = s.creerRemboursement(employe, montant, type, date, notes);
                if (!i.ok)
                    i = {false, QStringLiteral("Erreur"), QStringLiteral("Montant supérieur au solde dû, ou erreur.")};
            } catch (const CaisseVerrouilleeException& e) {
                i = {false, QStringLiteral("Caisse verrouillée"), e.message()};
            } catch (const std::exception& e) {
                i = {false, QStringLiteral("Erreur"),
                     enregistrement::texteEchec(e, QStringLiteral("Erreur lors de l'enregistrement"),
                                                QStringLiteral("le remboursement n'est pas enregistré"))};
            }
            return i;
        },
        [this](const tache::Issue<personnelui::IssueEcriture>& r) {
            personnelui::suiteEcriture(
                this, r, [this] { emit enregistre(); },
                [this] {
                    enregistrement_ = false;
                    actualiser();
                });
        });
}

// --- the screen ---

RemboursementsAvanceScreen::RemboursementsAvanceScreen(DatabaseService& db, const SessionUtilisateur& session,
                                                       ImprimanteTicket& imprimante, const Horloge& horloge,
                                                       QWidget* parent)
    : EcranListeAvances(QStringLiteral("RemboursementsAvanceScreen"), QStringLiteral("Remboursements"),
                        QStringLiteral("Aucun remboursement ne correspond"), db, session, imprimante, horloge, parent) {
    construireFiltres(new RemboursementsModele(session_, this), {2, 3, 4, 2, 2}, QStringLiteral("Remboursements"),
                      {{QStringLiteral("Caisse"), QStringLiteral("caisse")},
                       {QStringLiteral("Comptable"), QStringLiteral("comptable")},
                       {QStringLiteral("Sur salaire"), QStringLiteral("salaire")}});
    nouveau_ = ajouterNouveau(session_.hasSousAccess(codeDroit(Droit::remboursementCaisse)) ||
                                  session_.hasSousAccess(codeDroit(Droit::remboursementComptable)),
                              QStringLiteral("Nouveau remboursement"), QStringLiteral("nouveauRemboursement"),
                              [this] { _ouvrirDialog(); });
    ajouterTotauxCaisse(QStringLiteral("Caisse"), QStringLiteral("Comptable"), QStringLiteral("Remboursements"));
    salaire_ = ajouterTotal(QStringLiteral("Sur salaire"), QStringLiteral("totalSalaireRemboursements"), 14,
                            apparence::Ton::secondaire, [this] { return _nf(etat_.totalSalaire()); });
    terminer(
        QStringLiteral("Total"), QStringLiteral("totalRemboursements"), [this] { return _nf(etat_.total()); },
        [this](const RemboursementAvance& r) { _imprimer(r); }, [this](const RemboursementAvance& r) { _annuler(r); });
}

void RemboursementsAvanceScreen::afficher() {
    const QList<RemboursementAvance> l = etat_.remboursementsAffiches();
    modele_->definir(l);
    montrer(etat_.chargement, l.isEmpty(), etat_.texteNombre());
}

void RemboursementsAvanceScreen::_charger() {
    const AvancesSalaireService s = _service;
    const EmployesService e = _employesService;
    const QDateTime du = etat_.du, au = etat_.au;
    struct Lu {
        QList<RemboursementAvance> remboursements;
        QList<Employe> employes;
        QHash<qint64, Montant> soldes;
    };
    lireListe(
        etat_.chargement,
        [s, e, du, au] {
            return Lu{s.getRemboursements(du, au), e.getEmployes(), s.getSoldesParEmploye()};
        },
        QStringLiteral("Les remboursements d'avances n'ont pas pu être lus."),
        [this](const Lu& l) {
            etat_.remboursements = l.remboursements;
            etat_.employes = l.employes;
            etat_.soldes = l.soldes;
            remplirChoixEmployes(employe_, etat_.employes, etat_.employe);
        });
}

void RemboursementsAvanceScreen::_ouvrirDialog() {
    const QList<Employe> employes = etat_.employesAvecSolde();
    if (employes.isEmpty()) {
        BarreMessage::erreur(this, QStringLiteral("Aucun salarié n'a d'avance en cours."));
        return;
    }
    ouvrirDialogue(new DialogRemboursement(this, _service, employes, etat_.soldes,
                                           RemboursementsEtat::typesPermis(session_), horloge_.aujourdhui()));
}

void RemboursementsAvanceScreen::_annuler(const RemboursementAvance& r) {
    if (r.type == u"salaire") {
        BarreMessage::erreur(this, AvancesSalaireService::kTexteDeductionSalaire);
        return;
    }
    const qint64 id = r.id;
    const AvancesSalaireService s = _service;
    annulerApresConfirmation(
        QStringLiteral("Annuler ce remboursement"), RemboursementsEtat::questionAnnulation(r),
        QStringLiteral("confirmationAnnulationRemboursement"), [s, id] { return s.annulerRemboursement(id); },
        QStringLiteral("Remboursement annulé"));
}

void RemboursementsAvanceScreen::_imprimer(const RemboursementAvance& r) {
    imprimer(QStringLiteral("Impression remboursement"), [r](const ConfigCave& config) {
        return impressionpersonnel::remboursement(RemboursementsEtat::document(r, config));
    });
}
