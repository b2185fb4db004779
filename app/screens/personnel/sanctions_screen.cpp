/*
 * Lists sanctions in a table, and creates, changes, cancels and prints them. SanctionsScreen reads
 * sanctions, employees and sanction types for the current bounds into etat_, and afficher() passes
 * the filtered rows to SanctionsModele, which draws its icons according to the rights of the
 * session. DialogSanction works on copies of the employees and types it is given, serves both
 * creation and change, and announces a successful write with the signal enregistre. Its flag
 * enregistrement_ locks the buttons for the duration of a write.
 */
#include "screens/personnel/sanctions_screen.h"

#include "core/theme/app_theme.h"
#include "core/widgets/apparence.h"
#include "core/widgets/barre_message.h"
#include "core/widgets/confirmation.h"
#include "core/widgets/tache.h"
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
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using namespace personnelecran;

SanctionsModele::SanctionsModele(const SessionUtilisateur& session, QObject* parent)
    : ModeleListe(parent), session_(session) {}

// Builds the answer for one cell and one role; an index without a sanction gives an empty
// QVariant. The rights are asked for each call and not stored, so the icons follow the session as
// it is when they are drawn.
QVariant SanctionsModele::data(const QModelIndex& i, int role) const {
    const Sanction* ligneLue = ligne(i);
    if (!ligneLue) return {};
    const Sanction& s = *ligneLue;
    const int c = i.column();
    const bool modifiable = SanctionsEtat::modifiable(s, session_);
    const bool annulable = SanctionsEtat::annulable(s, session_);
    // One colour for both the text of the status and, through teinte(), its background, so the two
    // cannot drift apart.
    const QColor statut = s.estDeduite() ? couleurRembourse() : couleurComptable();
    switch (role) {
        case Qt::DisplayRole:
            switch (c) {
                case Date:
                    return s.dateSanction.toString(kDf);
                case Salarie:
                    return s.employeNom;
                case Type:
                    // The type is optional in the dialog, hence the dash when a sanction carries
                    // no type name.
                    return s.typeSanctionNom.isEmpty() ? QStringLiteral("—") : s.typeSanctionNom;
                case Motif:
                    return s.motif;
                case Montant_:
                    // Zero is a legitimate amount, a simple warning according to the dialog's
                    // placeholder, and is shown like the others.
                    return _nf(s.montant);
                case Statut:
                    return s.estDeduite() ? QStringLiteral("Déduite") : QStringLiteral("En attente");
                default:
                    return {};
            }
        case Qt::DecorationRole:
        case Qt::ToolTipRole:
            if (c == Imprimer) return celluleImprimer(role);
            if (c == Modifier) return celluleModifier(role, modifiable);
            if (c == Annuler) return celluleAnnuler(role, annulable);
            return {};
        case Qt::ForegroundRole:
            if (c == Montant_) return couleurCaisse();
            if (c == Statut) return statut;
            return {};
        case Qt::BackgroundRole:
            if (c == Statut) return teinte(statut);
            return {};
        case Qt::FontRole:
            if (c == Montant_) {
                QFont f;
                f.setBold(true);
                return f;
            }
            return {};
        case Qt::TextAlignmentRole:
            if (c == Montant_) return int(Qt::AlignRight | Qt::AlignVCenter);
            // Covers the status and the icon columns after it, so it depends on these being the
            // last columns.
            if (c >= Statut) return int(Qt::AlignCenter);
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        default:
            return {};
    }
}

QVariant SanctionsModele::headerData(int section, Qt::Orientation o, int role) const {
    if (o != Qt::Horizontal) return {};
    // Kept in step with the alignments of data(), so that each title sits over its values.
    if (role == Qt::TextAlignmentRole) {
        if (section == Montant_) return int(Qt::AlignRight | Qt::AlignVCenter);
        if (section == Statut) return int(Qt::AlignCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    }
    if (role != Qt::DisplayRole) return {};
    // Looked up by position: the titles must stay in the order of the columns, with three empty
    // ones for the icons. value() returns an empty string for a section beyond the list.
    static const QStringList titres{"Date", "Salarié", "Type", "Motif", "Montant", "Statut", "", "", ""};
    return titres.value(section);
}

// --- the sanction dialog ---

DialogSanction::DialogSanction(QWidget* contexte, const SanctionsService& service, QList<Employe> employes,
                               QList<TypeMontant> types, std::optional<Sanction> sanction, const QDate& aujourdhui)
    : DialogueSuperpose(contexte, personnelui::largeur(contexte, 480, 560)),
      service_(service),
      employes_(std::move(employes)),
      types_(std::move(types)),
      sanction_(std::move(sanction)) {
    setObjectName(QStringLiteral("DialogSanction"));
    definirFermableDehors(false);
    // _estModif() separates the two uses of the dialog: without a sanction it starts a new one,
    // with one it loads the stored values. sanction_ is empty in the first case, so it may be
    // dereferenced only under that test.
    definirTitre(icones::marteau,
                 _estModif() ? QStringLiteral("Modifier la sanction") : QStringLiteral("Nouvelle sanction"),
                 RoleCouleur::erreur);
    auto* form = new QWidget(carte());
    auto* v = new QVBoxLayout(form);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(10);
    employe_ = new QComboBox(form);
    employe_->setObjectName(QStringLiteral("employeSanction"));
    // The identifier is stored with each name because _sauvegarder() reads it back from the
    // current entry. For a new sanction the combo box selects its first entry by itself.
    for (const Employe& e : employes_) employe_->addItem(e.nomComplet(), e.id);
    // The change never moves a sanction to another employee: the choice is locked then.
    if (_estModif()) {
        // The employee of an existing sanction may be absent from the list received. findData()
        // then returns -1, and selecting that would leave the box empty and make _sauvegarder()
        // return without writing, so the entry is added from the sanction itself.
        if (employe_->findData(sanction_->employeId) < 0)
            employe_->addItem(sanction_->employeNom, sanction_->employeId);
        employe_->setCurrentIndex(employe_->findData(sanction_->employeId));
        employe_->setEnabled(false);
    }
    v->addWidget(personnelui::champ(QStringLiteral("Salarié *"), employe_, form));
    typeChoix_ = new QComboBox(form);
    typeChoix_->setObjectName(QStringLiteral("typeSanction"));
    // Must remain the first entry: _appliquerType() falls back on index 0 to show that there is no
    // type.
    typeChoix_->addItem(QStringLiteral("— Aucun —"), QVariant());
    for (const TypeMontant& t : types_) typeChoix_->addItem(t.nom, t.id);
    if (_estModif() && sanction_->typeSanctionId) {
        type_ = sanction_->typeSanctionId;
        // Same precaution for a type that is no longer in types_: it is added under the name kept
        // in the sanction, so that a change of the motif alone does not drop the type.
        if (typeChoix_->findData(*type_) < 0) typeChoix_->addItem(sanction_->typeSanctionNom, *type_);
        typeChoix_->setCurrentIndex(typeChoix_->findData(*type_));
    }
    // activated is emitted for a choice made by the user, not for setCurrentIndex(). Preselecting
    // the stored type therefore leaves the stored amount alone.
    connect(typeChoix_, &QComboBox::activated, this, [this](int i) {
        const QVariant d = typeChoix_->itemData(i);
        // The validity test is needed because toLongLong() on an empty QVariant gives 0, which
        // would pass for a type identifier.
        _appliquerType(d.isValid() ? std::optional<qint64>(d.toLongLong()) : std::nullopt);
    });
    v->addWidget(personnelui::champ(QStringLiteral("Type (optionnel)"), typeChoix_, form));
    auto* h = new QHBoxLayout;
    h->setSpacing(12);
    montant_ = personnelui::champMontant(QStringLiteral("montantSanction"), form);
    montant_->setPlaceholderText(QStringLiteral("0 = simple avertissement"));
    if (_estModif()) montant_->setText(entier(sanction_->montant));
    h->addWidget(personnelui::champ(QStringLiteral("Montant (optionnel)"), montant_, form), 1);
    // Only the day of the stored date-time enters the field, and _sauvegarder() hands a QDate to
    // the service: the hour of the sanction does not pass through the dialog.
    date_ = new ChampDate(QStringLiteral("Date *"), _estModif() ? sanction_->dateSanction.date() : aujourdhui, form);
    date_->definirDernierJour(aujourdhui);
    h->addWidget(date_, 1, Qt::AlignTop);
    v->addLayout(h);
    motif_ = new QLineEdit(_estModif() ? sanction_->motif : QString(), form);
    motif_->setObjectName(QStringLiteral("motifSanction"));
    motif_->setPlaceholderText(QStringLiteral("Motif"));
    v->addWidget(motif_);
    contenu()->addWidget(form);

    annuler_ = new QPushButton(QStringLiteral("Annuler"), carte());
    annuler_->setObjectName(QStringLiteral("annulerSanction"));
    annuler_->setProperty("variante", "texte");
    connect(annuler_, &QPushButton::clicked, this, [this] { fermer(0); });
    enregistrer_ = miseenpage::bouton(
        QStringLiteral("Enregistrer"),
        {.nom = QStringLiteral("enregistrerSanction"), .variante = "rempli", .glyphe = icones::disquette}, carte());
    connect(enregistrer_, &QPushButton::clicked, this, &DialogSanction::_sauvegarder);
    ajouterAction(annuler_);
    ajouterAction(enregistrer_);
    actualiser();
}

// Derives the state of both buttons from enregistrement_, so it must be called after each change
// of that flag. The fields play no part in it.
void DialogSanction::actualiser() {
    enregistrer_->setEnabled(!enregistrement_);
    enregistrer_->setText(enregistrement_ ? QStringLiteral("Enregistrement...") : QStringLiteral("Enregistrer"));
    annuler_->setEnabled(!enregistrement_);
}

// Changes the type, the entry shown and the amount in one step. The amount is recomputed from the
// types, the chosen one and the text already typed, which lets montantApresType() take account of
// what the user entered.
void DialogSanction::_appliquerType(std::optional<qint64> typeId) {
    type_ = typeId;
    const QSignalBlocker b(typeChoix_);
    // An identifier found at index 2 selects entry 2; one that is not found gives -1, raised to 0,
    // so the box shows the entry without type instead of going blank. The blocker keeps this
    // selection from emitting signals.
    typeChoix_->setCurrentIndex(typeId ? std::max(0, typeChoix_->findData(*typeId)) : 0);
    montant_->setText(SanctionsEtat::montantApresType(types_, typeId, montant_->text()));
}

void DialogSanction::_sauvegarder() {
    // A second click during a write is ignored, as is a dialog with no employee selected. The flag
    // is set before the task starts, otherwise two quick clicks could each create a sanction.
    if (enregistrement_ || employe_->currentIndex() < 0) return;
    enregistrement_ = true;
    actualiser();
    // The fields are read into local values here, so the task works on what was entered at the
    // click and touches no widget.
    const SanctionsService s = service_;
    const qint64 employe = employe_->currentData().toLongLong();
    const std::optional<qint64> type = type_;
    const Montant montant = Montant::lireChiffres(montant_->text());
    const QDate date = date_->date();
    const QString motif = motif_->text().trimmed();
    // An empty identifier means creation, a filled one the change of that sanction.
    const std::optional<qint64> id = _estModif() ? std::optional<qint64>(sanction_->id) : std::nullopt;
    tache::lancer(
        this,
        [s, id, employe, type, montant, date, motif] {
            // The employee is not passed on for a change, in line with the locked choice. Creation
            // brings no result of its own that is used here: once creerSanction() has returned, a
            // success is filled in by hand, so that both paths give the same type to the code
            // below.
            if (id) return s.modifierSanction(*id, type, montant, date, motif);
            ResultatAnnulation r;
            s.creerSanction(employe, type, montant, date, motif);
            r.succes = true;
            return r;
        },
        [this](tache::Issue<ResultatAnnulation> r) {
            const auto echec = tache::echecResultat(r, _estModif() ? QStringLiteral("Erreur lors de la modification")
                                                                   : QStringLiteral("Erreur lors de l'enregistrement"));
            // On success the flag stays set and the buttons stay locked, so the same sanction
            // cannot be saved again while the receiver of the signal does its work.
            if (!echec) {
                emit enregistre();
                return;
            }
            // After a failure the buttons are released before the message appears; the fields keep
            // their content, so the user can correct and try again.
            enregistrement_ = false;
            actualiser();
            personnelui::avertir(this, QStringLiteral("Erreur"), *echec);
        });
}

// --- the screen ---

SanctionsScreen::SanctionsScreen(DatabaseService& db, const SessionUtilisateur& session, ImprimanteTicket& imprimante,
                                 const Horloge& horloge, QWidget* parent)
    : EcranListePersonnel(QStringLiteral("SanctionsScreen"), icones::marteau, QStringLiteral("Sanctions"),
                          QStringLiteral("Aucune sanction ne correspond"), db, session, imprimante, horloge, parent),
      _service(db, session),
      _employesService(db, session),
      _paramsService(db, session),
      etat_(horloge.maintenant()) {
    modele_ = new SanctionsModele(session_, this);
    // Six figures for the columns Date to Statut, then 3 for the icons, nine columns in all. The
    // bounds of this state are already date-times and go to the frame unchanged, hour included.
    construireCadre(modele_, {2, 3, 2, 3, 2, 2}, 3, etat_.du, etat_.au);
    surDu = [this](const QDateTime& d) { definirDu(d); };
    surAu = [this](const QDateTime& d) { definirAu(d); };
    employe_ = ajouterChoixEmploye(QStringLiteral("filtreEmployeSanctions"),
                                   [this](std::optional<qint64> id) { choisirEmploye(id); });
    // Created empty here; its entries depend on the types read from the database and are set by
    // remplirListes().
    type_ = ajouterChoix(QStringLiteral("filtreTypeSanctions"), 140, [this](const QVariant& v) {
        choisirType(v.isValid() ? std::optional<qint64>(v.toLongLong()) : std::nullopt);
    });
    statut_ = ajouterChoix(QStringLiteral("filtreStatutSanctions"), 140, [this](const QVariant& v) {
        // A filter with three states: no value for all, false for pending, true for deducted.
        // Without the validity test, toBool() on the empty entry would give false and "Tous les
        // statuts" would show the pending sanctions alone.
        choisirStatut(v.isValid() ? std::optional<bool>(v.toBool()) : std::nullopt);
    });
    ajouterOptions(statut_, {{QStringLiteral("Tous les statuts"), QVariant()},
                             {QStringLiteral("En attente"), false},
                             {QStringLiteral("Déduite"), true}});
    nouveau_ =
        ajouterNouveau(session_.hasSousAccess(codeDroit(Droit::sanctionsCreer)), QStringLiteral("Nouvelle sanction"),
                       QStringLiteral("nouvelleSanction"), [this] { _ouvrirDialog(); });
    total_ = ajouterTotal(QStringLiteral("Total"), QStringLiteral("totalSanctions"), 18, apparence::Ton::accent,
                          [this] { return _nf(etat_.total()); });
    // The sanction is copied, since the rows of the model may be replaced while a dialog is open.
    // The rights are tested again because a click is also reported on a cell whose action is
    // refused.
    surClic([this](int rang, int colonne) {
        const Sanction s = modele_->sanction(rang);
        if (colonne == SanctionsModele::Imprimer) _imprimer(s);
        if (colonne == SanctionsModele::Modifier && SanctionsEtat::modifiable(s, session_)) _ouvrirDialog(s);
        if (colonne == SanctionsModele::Annuler && SanctionsEtat::annulable(s, session_)) _annuler(s);
    });
    // The choices and the table are first filled from the initial state; the read then brings the
    // real content.
    remplirListes();
    afficher();
    _charger();
}

// Rebuilds both choices from etat_ and puts the current filters back. Signals of type_ are blocked
// while it is emptied and refilled, because each step can move its current entry without the user
// having chosen anything.
void SanctionsScreen::remplirListes() {
    remplirChoixEmployes(employe_, etat_.employes, etat_.employe);
    const QSignalBlocker b(type_);
    type_->clear();
    type_->addItem(QStringLiteral("Tous les types"), QVariant());
    for (const TypeMontant& t : etat_.types) type_->addItem(t.nom, t.id);
    placer(type_, etat_.type ? QVariant(*etat_.type) : QVariant());
}

void SanctionsScreen::afficher() { montrerLignes(modele_, etat_, etat_.sanctionsAffichees()); }

// Takes copies of the services and bounds, so that the read does not depend on the screen or on a
// bound changed in the meantime. The three lists come back in a single result.
void SanctionsScreen::_charger() {
    const SanctionsService s = _service;
    const EmployesService e = _employesService;
    const ParametresSalairesService p = _paramsService;
    const QDateTime du = etat_.du, au = etat_.au;
    struct Lu {
        QList<Sanction> sanctions;
        QList<Employe> employes;
        QList<TypeMontant> types;
    };
    lireListe(
        etat_.chargement,
        [s, e, p, du, au] {
            return Lu{s.getSanctions(du, au), e.getEmployes(), p.getTypesSanctions()};
        },
        QStringLiteral("Les sanctions n'ont pas pu être lues."),
        [this](const Lu& l) {
            etat_.sanctions = l.sanctions;
            etat_.employes = l.employes;
            etat_.types = l.types;
            // Must follow the assignments above, as it fills the choices from the state and not
            // from the result.
            remplirListes();
        });
}

void SanctionsScreen::definirDu(const QDateTime& d) { poserBorne(etat_.du, champDu(), d); }

void SanctionsScreen::definirAu(const QDateTime& d) { poserBorne(etat_.au, champAu(), d); }

void SanctionsScreen::choisirEmploye(std::optional<qint64> id) { choisirFiltre(etat_.employe, employe_, id); }

void SanctionsScreen::choisirType(std::optional<qint64> id) { choisirFiltre(etat_.type, type_, id); }

void SanctionsScreen::choisirStatut(std::optional<bool> deduite) { choisirFiltre(etat_.deduite, statut_, deduite); }

// Without a sanction the dialog creates, with one it changes that sanction. The test for employees
// applies to both, and also stops an opening before the first read has delivered its list.
void SanctionsScreen::_ouvrirDialog(const std::optional<Sanction>& s) {
    if (etat_.employes.isEmpty()) {
        BarreMessage::erreur(this, QStringLiteral("Créez d'abord un salarié."));
        return;
    }
    ouvrirDialogue(new DialogSanction(this, _service, etat_.employes, etat_.types, s, horloge_.aujourdhui()));
}

// Service and identifier are copied, so the cancellation does not depend on the row still existing
// when the user confirms.
void SanctionsScreen::_annuler(const Sanction& s) {
    const qint64 id = s.id;
    const SanctionsService svc = _service;
    annulerApresConfirmation(
        QStringLiteral("Annuler cette sanction"), SanctionsEtat::questionAnnulation(s),
        QStringLiteral("confirmationAnnulationSanction"), [svc, id] { return svc.annulerSanction(id); },
        QStringLiteral("Sanction annulée"));
}

// The sanction is captured by value: the copy made by the click handler ends with the handler,
// while the document is built once the configuration is supplied.
void SanctionsScreen::_imprimer(const Sanction& s) {
    imprimer(QStringLiteral("Impression sanction"), [s](const ConfigCave& config) {
        return impressionpersonnel::sanction(SanctionsEtat::document(s, config));
    });
}
