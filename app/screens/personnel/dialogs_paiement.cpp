/*
 * Builds the form that pays a salary and the form that corrects a recorded payment. In the first,
 * the chosen employee, the period and the payment date start background reads of advances,
 * sanctions and variable bonuses. Their completions fill the lists kept in the dialog, redraw the
 * rows concerned and end in actualiser(). montants() turns the fields and ticks into one set of
 * figures, used both for the recap and for the write, so what is saved is what was shown. The
 * second form has no reads of its own: it starts from the payment it is given. Both lock their
 * buttons during the write and announce success through enregistre().
 */
#include "screens/personnel/dialogs_paiement.h"

#include "core/utils/formatters.h"
#include "core/widgets/apparence.h"
#include "core/widgets/scrollable_avec_fleches.h"
#include "core/widgets/tache.h"
#include "platform/dates_stockage.h"
#include "platform/journal.h"
#include "screens/shared/widgets/cadre_liste_periode.h"
#include "screens/shared/widgets/champ_date.h"
#include "screens/personnel/personnel_ui.h"
#include "screens/shared/widgets/mise_en_page.h"
#include "services/caisse/caisse_service.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace personnelecran;

namespace {

// A recap line: its label on the left, its amount on the right.
QLabel* ligneRecap(QVBoxLayout* v, QWidget* parent, const QString& libelle, const QString& nom,
                   QWidget** rang = nullptr, int taille = 14, int graisse = 600) {
    // The label and the amount share a row widget of their own, so that a caller passing rang can
    // hide the whole line at once. The returned label is the amount, still empty: actualiser()
    // fills it.
    auto* w = new QWidget(parent);
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    auto* l = new QLabel(libelle, w);
    apparence::texte(l, taille, graisse);
    auto* m = new QLabel(w);
    m->setObjectName(nom);
    m->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    apparence::texte(m, taille, graisse);
    h->addWidget(l);
    h->addStretch(1);
    h->addWidget(m);
    v->addWidget(w);
    if (rang) *rang = w;
    return m;
}

// The three amount fields, side by side on a wide dialog.
void champsMontants(QVBoxLayout* v, QWidget* parent, bool cote, QLineEdit* a, QLineEdit* b, QLineEdit* c) {
    auto* g = new QGridLayout;
    g->setHorizontalSpacing(10);
    g->setVerticalSpacing(8);
    const QList<std::pair<QString, QLineEdit*>> champs{
        {QStringLiteral("Salaire de base"), a}, {QStringLiteral("Primes"), b}, {QStringLiteral("Indemnités"), c}};
    // The loop index becomes the column when cote is true and the row otherwise: the third field
    // (i = 2) lands at row 0, column 2 on a wide form and at row 2, column 0 on a narrow one.
    for (int i = 0; i < 3; ++i)
        g->addWidget(personnelui::champ(champs.at(i).first, champs.at(i).second, parent), cote ? 0 : i, cote ? i : 0);
    v->addLayout(g);
}

// Builds the payment mode list with the stored value as item data, so callers read the mode from
// itemData() and never from the displayed text.
QComboBox* choixModes(const QString& nom, bool mobile, bool carte, const QString& courant) {
    auto* m = new QComboBox;
    m->setObjectName(nom);
    for (const auto& [libelle, valeur] : modesPaiement(mobile, carte)) m->addItem(libelle, valeur);
    // A mode the shop no longer offers stays the payment's own until another is chosen.
    if (m->findData(courant) < 0) m->addItem(_modeLabel(courant), courant);
    // The search is repeated because the current mode may just have been appended; the first
    // result could have been -1, which would leave the box blank.
    m->setCurrentIndex(m->findData(courant));
    return m;
}

}  // namespace

// ---------------------------------------------------------------- new payment

DialogPaiementSalaire::DialogPaiementSalaire(QWidget* contexte, ServicesPaiement services, QList<Employe> employes,
                                             QHash<qint64, Montant> soldes, const QDate& aujourdhui, bool mobile,
                                             bool carteActive)
    : DialogueSuperpose(contexte, personnelui::largeur(contexte, 560, 620)),
      services_(std::move(services)),
      employes_(std::move(employes)),
      soldes_(std::move(soldes)),
      date_(aujourdhui) {
    setObjectName(QStringLiteral("DialogPaiementSalaire"));
    definirFermableDehors(false);
    definirTitre(icones::billets, QStringLiteral("Nouveau paiement de salaire"));
    // The period starts as the month of the payment date and has to be set before
    // construirePeriode() displays it. After that the two are independent: definirDate() does not
    // touch periode_.
    periode_ = datesstockage::mois(date_);
    const bool large = personnelui::largeur(contexte, 560, 620) >= 480;

    auto* form = new QWidget;
    form->setObjectName(QStringLiteral("formulairePaiement"));
    auto* v = new QVBoxLayout(form);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(10);
    // The build order is the order on screen. Filling fields during the build may already call
    // actualiser(), which does nothing until construireActions(), the last builder, has created
    // payer_.
    construireEmploye(form, v);
    construirePeriode(form, v, aujourdhui);
    construireMontants(form, v, large);
    construireDeduction(form, v, mobile, carteActive);
    construirePrimesEtSanctions(form, v);

    notes_ = new QLineEdit;
    notes_->setObjectName(QStringLiteral("notesPaiement"));
    v->addWidget(personnelui::champ(QStringLiteral("Notes"), notes_, form));
    construireRecapitulatif(form, v);

    auto* defile = new ScrollableAvecFleches(form, QMargins(0, 0, 14, 0), carte());
    // The form takes the window height less 190, kept between 260 and 600: a window of 700 gives
    // 510, one of 400 gives 260, one of 1000 gives 600. Without a context, 800 is assumed, which
    // gives 600.
    defile->setFixedHeight(std::min(600, std::max(260, (contexte ? contexte->window()->height() : 800) - 190)));
    contenu()->addWidget(defile);
    construireActions();

    // The combo box selects its first item by itself when filled, so choisi_ is aligned with it
    // here. With no employee choisi_ stays empty, the reads below are skipped and the payment
    // button stays disabled.
    if (!employes_.isEmpty()) {
        choisi_ = employes_.first().id;
        remplirDepuisEmploye();
        _chargerSanctions();
        _chargerAvancesDuMois();
    }
    // Bonuses are not calculated directly here: the completion of this read starts the calculation
    // once the types are known. The calls that follow draw the waiting state in the meantime.
    _chargerTypesPrimesVariables();
    montrerPrimes();
    montrerSanctions();
    actualiser();
}

void DialogPaiementSalaire::construireEmploye(QWidget* form, QVBoxLayout* v) {
    employe_ = new QComboBox;
    employe_->setObjectName(QStringLiteral("employePaiement"));
    for (const Employe& e : employes_) employe_->addItem(e.nomComplet(), e.id);
    // activated() is emitted for a user's choice and not for setCurrentIndex(), so
    // choisirEmploye() can set the index itself without being called again.
    connect(employe_, &QComboBox::activated, this,
            [this](int i) { choisirEmploye(employe_->itemData(i).toLongLong()); });
    v->addWidget(personnelui::champ(QStringLiteral("Salarié *"), employe_, form));
    solde_ = new QLabel(form);
    solde_->setObjectName(QStringLiteral("soldePaiement"));
    apparence::ton(solde_, apparence::Ton::secondaire);
    v->addWidget(solde_);
}

void DialogPaiementSalaire::construirePeriode(QWidget* form, QVBoxLayout* v, const QDate& aujourdhui) {
    auto* ligne = new QHBoxLayout;
    ligne->setSpacing(12);
    periodeChamp_ = new QLineEdit;
    periodeChamp_->setObjectName(QStringLiteral("periodePaiement"));
    periodeChamp_->setText(Formatters::moisAnneeAffichage(periode_));
    // textEdited() ignores setText(), so definirPeriode() may write the field without calling
    // itself back.
    connect(periodeChamp_, &QLineEdit::textEdited, this, &DialogPaiementSalaire::definirPeriode);
    ligne->addWidget(personnelui::champ(QStringLiteral("Période (MM-AAAA) *"), periodeChamp_, form, &erreurPeriode_),
                     1);
    dateChamp_ = new ChampDate(QStringLiteral("Date de paiement *"), date_, form);
    dateChamp_->setObjectName(QStringLiteral("datePaiement"));
    dateChamp_->definirDernierJour(aujourdhui);
    connect(dateChamp_, &ChampDate::choisie, this, &DialogPaiementSalaire::definirDate);
    ligne->addWidget(dateChamp_, 1, Qt::AlignTop);
    v->addLayout(ligne);
}

void DialogPaiementSalaire::construireMontants(QWidget* form, QVBoxLayout* v, bool large) {
    salaire_ = personnelui::champMontant(QStringLiteral("salairePaiement"));
    primesFixes_ = personnelui::champMontant(QStringLiteral("primesPaiement"));
    indemnites_ = personnelui::champMontant(QStringLiteral("indemnitesPaiement"));
    // textChanged() also fires on setText(), unlike textEdited(): amounts filled in from the
    // employee's record refresh the recap just as typed ones do.
    for (QLineEdit* c : {salaire_, primesFixes_, indemnites_})
        connect(c, &QLineEdit::textChanged, this, &DialogPaiementSalaire::actualiser);
    champsMontants(v, form, large, salaire_, primesFixes_, indemnites_);
}

void DialogPaiementSalaire::construireDeduction(QWidget* form, QVBoxLayout* v, bool mobile, bool carteActive) {
    auto* ligneDed = new QHBoxLayout;
    ligneDed->setSpacing(12);
    auto* blocDed = new QWidget(form);
    auto* vd = new QVBoxLayout(blocDed);
    vd->setContentsMargins(0, 0, 0, 0);
    vd->setSpacing(3);
    // Grouped by thousands like the other amounts of the dialog.
    deduction_ = personnelui::champMontant(QStringLiteral("deductionPaiement"));
    // This field is also where the deduction is kept: _chargerAvancesDuMois() writes it and
    // montants() parses it back. The user cannot edit it, so its text must remain an amount that
    // montants() can read.
    deduction_->setText(QStringLiteral("0"));
    deduction_->setReadOnly(true);
    deduction_->setEnabled(false);
    vd->addWidget(personnelui::champ(QStringLiteral("Déduction sur avance (automatique)"), deduction_, blocDed));
    texteAvances_ = new QLabel(blocDed);
    texteAvances_->setObjectName(QStringLiteral("texteAvancesPrevues"));
    texteAvances_->setWordWrap(true);
    apparence::texte(texteAvances_, 11);
    apparence::ton(texteAvances_, apparence::Ton::secondaire);
    vd->addWidget(texteAvances_);
    // The callback runs the same read again. While enEchec() is true for this block, actualiser()
    // keeps the payment button disabled.
    echecAvances_ =
        new listeperiode::EchecLecture(blocDed, QStringLiteral("les avances"), [this] { _chargerAvancesDuMois(); });
    vd->addWidget(echecAvances_);
    ligneDed->addWidget(blocDed, 1);
    modeChoix_ = choixModes(QStringLiteral("modePaiement"), mobile, carteActive, mode_);
    connect(modeChoix_, &QComboBox::activated, this, [this](int i) { mode_ = modeChoix_->itemData(i).toString(); });
    ligneDed->addWidget(personnelui::champ(QStringLiteral("Mode de paiement"), modeChoix_, form), 1, Qt::AlignTop);
    v->addLayout(ligneDed);
}

void DialogPaiementSalaire::construirePrimesEtSanctions(QWidget* form, QVBoxLayout* v) {
    attentePrimes_ = new QLabel(QStringLiteral("Calcul des primes variables..."), form);
    apparence::ton(attentePrimes_, apparence::Ton::secondaire);
    v->addWidget(attentePrimes_);
    // Two successive reads report here, the bonus types and then their calculation. Trying again
    // restarts from the types, whose completion starts the calculation, so either failure is
    // covered by one callback.
    echecPrimes_ = new listeperiode::EchecLecture(form, QStringLiteral("les primes variables"),
                                                  [this] { _chargerTypesPrimesVariables(); });
    v->addWidget(echecPrimes_);
    boitePrimes_ = new QFrame(form);
    boitePrimes_->setObjectName(QStringLiteral("boitePrimesVariables"));
    boitePrimes_->setProperty("boitePersonnel", true);
    auto* vp = new QVBoxLayout(boitePrimes_);
    vp->setContentsMargins(12, 10, 12, 10);
    auto* tp = new QLabel(QStringLiteral("Primes variables (calculées automatiquement)"), boitePrimes_);
    apparence::texte(tp, 13, 700);
    vp->addWidget(tp);
    lignesPrimes_ = new QVBoxLayout;
    vp->addLayout(lignesPrimes_);
    v->addWidget(boitePrimes_);

    // As for the bonuses, a waiting label, a failure block and a box share this place;
    // montrerSanctions() switches between the label and the box.
    attenteSanctions_ = new QLabel(QStringLiteral("Chargement des sanctions..."), form);
    apparence::ton(attenteSanctions_, apparence::Ton::secondaire);
    v->addWidget(attenteSanctions_);
    echecSanctions_ =
        new listeperiode::EchecLecture(form, QStringLiteral("les sanctions"), [this] { _chargerSanctions(); });
    v->addWidget(echecSanctions_);
    boiteSanctions_ = new QFrame(form);
    boiteSanctions_->setObjectName(QStringLiteral("boiteSanctions"));
    auto* vs = new QVBoxLayout(boiteSanctions_);
    vs->setContentsMargins(12, 10, 12, 10);
    auto* ts = new QLabel(QStringLiteral("Sanctions en attente à déduire"), boiteSanctions_);
    apparence::texte(ts, 13, 700);
    apparence::ton(ts, apparence::Ton::erreur);
    vs->addWidget(ts);
    lignesSanctions_ = new QVBoxLayout;
    vs->addLayout(lignesSanctions_);
    v->addWidget(boiteSanctions_);
}

void DialogPaiementSalaire::construireRecapitulatif(QWidget* form, QVBoxLayout* v) {
    auto* recap = new QFrame(form);
    recap->setObjectName(QStringLiteral("recapPaiement"));
    auto* vr = new QVBoxLayout(recap);
    vr->setContentsMargins(12, 10, 12, 10);
    vr->setSpacing(4);
    brut_ = ligneRecap(vr, recap, QStringLiteral("Montant brut"), QStringLiteral("brutPaiement"));
    dedAvance_ = ligneRecap(vr, recap, QStringLiteral("Déduction avance"), QStringLiteral("deductionAvancePaiement"));
    // The row itself is kept in rangSanctions_ because the whole line disappears when no sanction
    // is deducted, while the advance line stays visible even at zero.
    dedSanctions_ = ligneRecap(vr, recap, QStringLiteral("Déduction sanctions"),
                               QStringLiteral("deductionSanctionsPaiement"), &rangSanctions_);
    auto* regle = new QFrame(recap);
    regle->setFrameShape(QFrame::HLine);
    vr->addWidget(regle);
    net_ = ligneRecap(vr, recap, QStringLiteral("Net à payer"), QStringLiteral("netPaiement"), nullptr, 17, 800);
    v->addWidget(recap);
}

void DialogPaiementSalaire::construireActions() {
    annuler_ = new QPushButton(QStringLiteral("Annuler"), carte());
    annuler_->setObjectName(QStringLiteral("annulerPaiement"));
    annuler_->setProperty("variante", "texte");
    connect(annuler_, &QPushButton::clicked, this, [this] { fermer(0); });
    payer_ = miseenpage::bouton(
        QStringLiteral("Payer"),
        {.nom = QStringLiteral("payerPaiement"), .variante = "rempli", .glyphe = icones::billets}, carte());
    connect(payer_, &QPushButton::clicked, this, &DialogPaiementSalaire::_sauvegarder);
    ajouterAction(annuler_);
    ajouterAction(payer_);
}

// The pointer leads into employes_ and is borrowed: copy the employee before handing it to a
// background task, as _recalculerPrimesVariables() does. It is null when nothing is chosen or the
// id is not in the list.
const Employe* DialogPaiementSalaire::_employe() const {
    if (!choisi_) return nullptr;
    for (const Employe& e : employes_)
        if (e.id == *choisi_) return &e;
    return nullptr;
}

// QHash::value() gives a default Montant for an employee with no entry, so a missing balance
// counts as nothing owed.
Montant DialogPaiementSalaire::_solde() const { return choisi_ ? soldes_.value(*choisi_) : Montant(); }

// Everything is recomputed from the fields and lists at each call; no total is cached that could
// fall out of step with them.
MontantsPaiement DialogPaiementSalaire::montants() const {
    MontantsPaiement m;
    m.salaireBase = Montant::lireChiffres(salaire_->text());
    m.primes = Montant::lireChiffres(primesFixes_->text());
    m.indemnites = Montant::lireChiffres(indemnites_->text());
    m.primesVariables = totalVariables(primes_, _employe());
    m.deduction = Montant::lireChiffres(deduction_->text());
    // Walking the list rather than the set of ticked ids means that an id no longer in sanctions_
    // adds nothing. With sanctions of 5 000 and 3 000 and only the second ticked, m.sanctions is 3
    // 000.
    for (const Sanction& s : sanctions_)
        if (sanctionsChoisies_.contains(s.id)) m.sanctions += s.montant;
    m.solde = _solde();
    return m;
}

// A read calls this with +1 when it starts and -1 as the last step of its completion. The refresh
// is tied to the decrease, when the lists and failure states it depends on are already up to date.
void DialogPaiementSalaire::lecture(int delta) {
    lectures_ += delta;
    if (delta < 0) actualiser();
}

// Replaces whatever was typed in the three amounts with the values of the employee's record. The
// recap follows through textChanged().
void DialogPaiementSalaire::remplirDepuisEmploye() {
    const Employe* e = _employe();
    if (!e) return;
    salaire_->setText(entier(e->salaire_base));
    primesFixes_->setText(entier(e->primes));
    indemnites_->setText(entier(e->indemnites));
}

// choisi_ is set first because the steps below find the employee, the balance and the ids to read
// through it.
void DialogPaiementSalaire::choisirEmploye(qint64 id) {
    choisi_ = id;
    // findData() gives -1 for an unknown id, which would blank the box; the lower bound falls back
    // to the first row.
    employe_->setCurrentIndex(std::max(0, employe_->findData(id)));
    remplirDepuisEmploye();
    // The previous employee's deduction must not stay in the totals while the new advances are
    // being read, so it returns to zero at once.
    deduction_->setText(QStringLiteral("0"));
    _chargerSanctions();
    _recalculerPrimesVariables();
    _chargerAvancesDuMois();
    actualiser();
}

// Runs for each edit of the period, and each run starts a new read of the advances. Variable
// bonuses are not recalculated, because they depend on the payment date and not on this text.
void DialogPaiementSalaire::definirPeriode(const QString& texte) {
    // When the user is typing, the field already holds this text; writing it again would move the
    // cursor to the end.
    if (periodeChamp_->text() != texte) periodeChamp_->setText(texte);
    periode_ = Formatters::moisAnneeVersStockage(texte);
    _chargerAvancesDuMois();
}

// Changing the day recalculates the variable bonuses, since seniority and turnover are measured
// against it. The period and its advances are left as they are.
void DialogPaiementSalaire::definirDate(const QDate& d) {
    date_ = d;
    dateChamp_->definirDate(d);
    _recalculerPrimesVariables();
}

void DialogPaiementSalaire::_chargerTypesPrimesVariables() {
    // The service is copied for the background function, which then uses nothing that belongs to
    // the dialog.
    const ParametresSalairesService p = services_.parametres;
    lecture(+1);
    recalcul_ = true;
    tache::lancer(
        this,
        [p] {
            QList<TypeMontant> l;
            for (const TypeMontant& t : p.getTypesPrimes())
                if (!t.estFixe()) l.append(t);
            return l;
        },
        [this](tache::Issue<QList<TypeMontant>> r) {
            // The list is emptied before the result is examined, so a failed read leaves no bonus
            // behind. Reloading also forgets earlier ticks: each type comes back with an unset
            // one, displayed as unticked.
            primes_.clear();
            if (echecPrimes_->lu(r))
                for (const TypeMontant& t : *r) primes_.append({t, {}, {}, std::nullopt});
            // Lowered before the next call, which raises it again if there is something to
            // calculate. If there are no types or no employee, that call merely redraws, and a
            // flag still raised would leave the waiting label on screen.
            recalcul_ = false;
            _recalculerPrimesVariables();
            // Comes after the calculation has been launched, so the counter goes 1, 2, 1 and does
            // not touch zero between the two linked reads.
            lecture(-1);
        });
}

void DialogPaiementSalaire::_recalculerPrimesVariables() {
    const Employe* e = _employe();
    // While the types are still loading the list is empty, so changing employee ends here with the
    // waiting label still shown. The completion of the type read then calculates for whoever is
    // chosen at that moment.
    if (!e || primes_.isEmpty()) {
        montrerPrimes();
        return;
    }
    recalcul_ = true;
    montrerPrimes();
    lecture(+1);
    const PrimesCalculService calcul = services_.primes;
    // A full copy, because e points into the dialog's list and the calculation runs elsewhere.
    const Employe employe = *e;
    const QDate date = date_;
    QList<TypeMontant> types;
    for (const PrimeVariable& p : primes_) types.append(p.type);
    // One result per type. The id travels with the figures so that they can be matched to their
    // bonus afterwards; realise is the turnover reached and stays at its default for a seniority
    // bonus.
    struct Calcul {
        qint64 typeId;
        Montant montant;
        Montant realise;
    };
    tache::lancer(
        this,
        [calcul, employe, date, types] {
            // Turnover is requested with the first day of the payment date's month: for a payment
            // on 17 March, m is 1 March and date remains the 17th. The month comes from the date,
            // not from the period typed in the form.
            const QDate m(date.year(), date.month(), 1);
            QList<Calcul> l;
            for (const TypeMontant& t : types) {
                Calcul c{t.id, {}, {}};
                // Seniority needs just the hire date and the payment date, whereas tiers need a
                // turnover. A tier bonus for an employee with neither evaluer_ca_total nor
                // utilisateur_id is not calculated and keeps default amounts. Every type still
                // yields a result, which replaces the figure of a previous employee.
                if (t.estAnciennete()) {
                    c.montant = PrimesCalculService::calculerPrimeAnciennete(t, employe.date_embauche, date);
                } else if (t.estPaliers() && (employe.evaluer_ca_total || employe.utilisateur_id)) {
                    // A turnover that cannot be read fails the whole calculation: a bonus of 0 would be paid.
                    c.realise = calcul.calculerRealise(m, employe, date);
                    c.montant = calcul.calculerPrimePaliers(t, c.realise);
                }
                l.append(c);
            }
            return l;
        },
        [this](tache::Issue<QList<Calcul>> r) {
            // Results are matched by id and not by position, because primes_ may have been rebuilt
            // during the calculation; a result whose type is gone is dropped. On failure the old
            // amounts stay in the list, and it is the failure state that prevents paying with
            // them.
            if (echecPrimes_->lu(r))
                for (const Calcul& c : *r)
                    for (PrimeVariable& p : primes_)
                        if (p.type.id == c.typeId) {
                            p.realise = c.realise;
                            appliquerMontant(p, c.montant);
                        }
            recalcul_ = false;
            montrerPrimes();
            lecture(-1);
        });
}

void DialogPaiementSalaire::_chargerAvancesDuMois() {
    if (!choisi_) return;
    chargementAvances_ = true;
    texteAvances_->setText(QStringLiteral("Chargement des avances..."));
    lecture(+1);
    // The employee and period are fixed at launch, since both can change in the form before the
    // answer arrives.
    const AvancesSalaireService a = services_.avances;
    const qint64 id = *choisi_;
    const QString periode = periode_;
    tache::lancer(
        this, [a, id, periode] { return a.getAvancesDuMois(id, periode); },
        [this, periode](tache::Issue<QList<AvanceSalaire>> r) {
            // Advances that could not be read are no "nothing to deduct": the payment waits for them.
            prevues_ = echecAvances_->lu(r) ? *r : QList<AvanceSalaire>{};
            // The cap is the balance of the employee chosen now.
            const Montant d = deductionProposee(prevues_, _solde());
            // The proposal is written through the same text that montants() reads; anything not
            // above zero becomes a plain "0".
            deduction_->setText(d > Montant() ? entier(d) : QStringLiteral("0"));
            // The sentence is built with the period that was read, not with periode_, which may
            // have been edited since. After a failure it is hidden, leaving the failure block to
            // speak.
            texteAvances_->setText(r.ok() ? texteAvancesPrevues(prevues_, periode) : QString());
            texteAvances_->setVisible(r.ok());
            chargementAvances_ = false;
            lecture(-1);
        });
}

void DialogPaiementSalaire::_chargerSanctions() {
    if (!choisi_) return;
    // Raised before the redraw so that the old list is hidden during the read and none of its
    // boxes can be ticked.
    chargementSanctions_ = true;
    montrerSanctions();
    lecture(+1);
    const SanctionsService s = services_.sanctions;
    const qint64 id = *choisi_;
    tache::lancer(
        this, [s, id] { return s.getSanctionsNonDeduites(id); },
        [this](tache::Issue<QList<Sanction>> r) {
            // Sanctions that could not be read are no "nothing to deduct": the payment waits for them.
            sanctions_ = echecSanctions_->lu(r) ? *r : QList<Sanction>{};
            // Ticks belong to the list that was just replaced. Newly read sanctions start
            // unticked, so deducting one is always an explicit choice.
            sanctionsChoisies_.clear();
            chargementSanctions_ = false;
            montrerSanctions();
            lecture(-1);
        });
}

// The applicability test is repeated here, so a bonus that does not apply to the current employee
// cannot be ticked by a direct call either.
void DialogPaiementSalaire::cocherPrime(qint64 typeId, bool oui) {
    for (PrimeVariable& p : primes_)
        if (p.type.id == typeId && primeApplicable(p.type, _employe())) p.coche = oui;
    // The totals are refreshed without redrawing the rows: montrerPrimes() would delete the check
    // box that is still emitting the signal that led here.
    actualiser();
}

// Only ids are remembered; amounts are looked up in sanctions_ when montants() runs. As with the
// bonuses, the rows are not rebuilt from inside their own signal.
void DialogPaiementSalaire::cocherSanction(qint64 id, bool oui) {
    if (oui)
        sanctionsChoisies_.insert(id);
    else
        sanctionsChoisies_.remove(id);
    actualiser();
}

void DialogPaiementSalaire::montrerPrimes() {
    // A layout item does not own its widget, so both are deleted; deleting the item alone would
    // leave the old row on screen.
    while (QLayoutItem* i = lignesPrimes_->takeAt(0)) {
        delete i->widget();
        delete i;
    }
    attentePrimes_->setVisible(recalcul_);
    boitePrimes_->setVisible(!recalcul_ && !primes_.isEmpty());
    const Employe* e = _employe();
    for (const PrimeVariable& p : primes_) {
        auto* w = new QWidget(boitePrimes_);
        auto* v = new QVBoxLayout(w);
        v->setContentsMargins(0, 2, 0, 2);
        v->setSpacing(0);
        auto* c = new QCheckBox(titrePrime(p), w);
        c->setObjectName(QStringLiteral("prime_%1").arg(p.type.id));
        const bool applicable = primeApplicable(p.type, e);
        // A tick kept from earlier is not displayed when the bonus does not apply, and the box is
        // then disabled. An unset tick counts as unticked.
        c->setChecked(applicable && p.coche.value_or(false));
        c->setEnabled(applicable);
        const qint64 id = p.type.id;
        // Connected after setChecked(), so that building the rows is not taken for a user's
        // choice. The id is captured rather than p, a reference into a list that may be replaced
        // while the box exists.
        connect(c, &QCheckBox::toggled, this, [this, id](bool o) { cocherPrime(id, o); });
        auto* s = new QLabel(sousTitrePrime(p, e), w);
        apparence::texte(s, 11);
        apparence::ton(s, apparence::Ton::secondaire);
        s->setContentsMargins(24, 0, 0, 0);
        v->addWidget(c);
        v->addWidget(s);
        lignesPrimes_->addWidget(w);
    }
    // The totals depend on the amounts just drawn, so each redraw ends with a refresh.
    actualiser();
}

void DialogPaiementSalaire::montrerSanctions() {
    while (QLayoutItem* i = lignesSanctions_->takeAt(0)) {
        delete i->widget();
        delete i;
    }
    attenteSanctions_->setVisible(chargementSanctions_);
    boiteSanctions_->setVisible(!chargementSanctions_ && !sanctions_.isEmpty());
    for (const Sanction& s : sanctions_) {
        // The text falls back from the reason to the name of the sanction type, then to a fixed
        // word, so that a row never shows an amount alone.
        const QString motif = !s.motif.isEmpty()             ? s.motif
                              : !s.typeSanctionNom.isEmpty() ? s.typeSanctionNom
                                                             : QStringLiteral("Sanction");
        auto* c = new QCheckBox(motif + QStringLiteral(" — ") + texteMontant(s.montant, StyleMontant::document),
                                boiteSanctions_);
        c->setObjectName(QStringLiteral("sanction_%1").arg(s.id));
        c->setChecked(sanctionsChoisies_.contains(s.id));
        const qint64 id = s.id;
        connect(c, &QCheckBox::toggled, this, [this, id](bool o) { cocherSanction(id, o); });
        lignesSanctions_->addWidget(c);
    }
    actualiser();
}

void DialogPaiementSalaire::actualiser() {
    // Signals connected by the builders can arrive before the buttons exist; payer_ is among the
    // last widgets created, so its presence shows that the labels used below are there too.
    if (!payer_) return;
    const MontantsPaiement m = montants();
    solde_->setText(QStringLiteral("Solde d'avance dû : ") + texteMontant(_solde(), StyleMontant::document));
    brut_->setText(texteMontant(m.brut(), StyleMontant::document));
    // Deductions are held as positive amounts and negated for display only, so a deduction of 20
    // 000 reads as -20 000.
    dedAvance_->setText(texteMontant(-m.deduction, StyleMontant::document));
    rangSanctions_->setVisible(m.sanctions > Montant());
    dedSanctions_->setText(texteMontant(-m.sanctions, StyleMontant::document));
    net_->setText(texteMontant(m.net(), StyleMontant::document));
    apparence::ton(net_, m.net().estNegatif() ? apparence::Ton::erreur : apparence::Ton::aucun);
    // One failed read is enough to disable payment, as the amount due would then be uncertain. A
    // later successful read enables it again through lecture(-1), which comes back here.
    payer_->setEnabled(!enregistrement_ && choisi_.has_value() && m.payable() && !echecAvances_->enEchec() &&
                       !echecSanctions_->enEchec() && !echecPrimes_->enEchec());
    annuler_->setEnabled(!enregistrement_);
    payer_->setText(enregistrement_ ? QStringLiteral("Enregistrement...") : QStringLiteral("Payer"));
}

// Repeats the essential conditions of the button instead of relying on its state, then copies the
// form into a request before the write leaves for the background.
void DialogPaiementSalaire::_sauvegarder() {
    if (enregistrement_) return;
    const bool periodeVide = periodeChamp_->text().trimmed().isEmpty();
    // The message is the same each time; only its visibility changes, so it disappears at the next
    // attempt once the period is filled in. Spaces alone count as empty.
    erreurPeriode_->setText(QStringLiteral("Requis"));
    erreurPeriode_->setVisible(periodeVide);
    if (periodeVide || !choisi_) return;
    // What is deducted or owed is not known while the advances, sanctions or variable bonuses could not be read.
    if (echecAvances_->enEchec() || echecSanctions_->enEchec() || echecPrimes_->enEchec()) return;
    const MontantsPaiement m = montants();
    // Tested before enregistrement_ is raised, so that returning here leaves the form usable.
    if (m.deductionExcessive()) {
        personnelui::avertir(this, QStringLiteral("Déduction excessive"),
                             QStringLiteral("La déduction dépasse le solde dû par ce salarié."));
        return;
    }
    enregistrement_ = true;
    actualiser();
    NouveauPaiement p;
    p.employeId = *choisi_;
    p.periode = periode_;
    p.salaireBase = m.salaireBase;
    // Fixed and variable bonuses are written as one figure: 10 000 fixed and 5 000 variable give
    // primes = 15 000. Sanctions, by contrast, are sent as ids, without their total.
    p.primes = m.primes + m.primesVariables;
    p.indemnites = m.indemnites;
    p.deductionAvance = m.deduction;
    for (const Sanction& s : sanctions_)
        if (sanctionsChoisies_.contains(s.id)) p.sanctionIds.append(s.id);
    p.modePaiement = mode_;
    p.datePaiement = date_;
    p.notes = notes_->text().trimmed();
    const SalairesService s = services_.salaires;
    tache::lancer(
        this, [s, p] { s.creerPaiement(p); },
        [this](const tache::Issue<std::monostate>& r) {
            // Lowered whatever the outcome, so that after a failure the form can be corrected and
            // sent again with what was typed.
            enregistrement_ = false;
            actualiser();
            if (r.ok()) {
                // The dialog does not close itself here; what follows a successful write is left
                // to whoever listens to this signal.
                emit enregistre();
                return;
            }
            const QString phrase = QStringLiteral("Erreur lors de l'enregistrement");
            // Declined: the dialog says its own sentence.
            personnelui::avertir(this, tache::titreEchec(r),
                                 r.echec.est<PaiementRefuseException>() ? phrase : tache::texteEchec(r, phrase));
        });
}

// ---------------------------------------------------------------- modification

DialogModifierPaiementSalaire::DialogModifierPaiementSalaire(QWidget* contexte, const SalairesService& service,
                                                             SalairePaiement paiement, const QDate& aujourdhui,
                                                             bool mobile, bool carteActive)
    : DialogueSuperpose(contexte, personnelui::largeur(contexte, 480, 560)),
      service_(service),
      paiement_(std::move(paiement)),
      periode_(paiement_.periode),
      mode_(paiement_.mode_paiement) {
    // periode_ and mode_ are initialised from the member paiement_, since the parameter has been
    // moved from. Members are initialised in declaration order, so paiement_ must remain declared
    // before them.
    setObjectName(QStringLiteral("DialogModifierPaiementSalaire"));
    definirFermableDehors(false);
    definirTitre(icones::crayon, QStringLiteral("Modifier le paiement — ") + paiement_.employe_nom);
    const bool large = personnelui::largeur(contexte, 480, 560) >= 400;
    auto* form = new QWidget;
    auto* v = new QVBoxLayout(form);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(10);
    auto* ligne = new QHBoxLayout;
    ligne->setSpacing(12);
    periodeChamp_ = new QLineEdit(Formatters::moisAnneeAffichage(periode_));
    periodeChamp_->setObjectName(QStringLiteral("periodeModification"));
    // periode_ keeps the stored value unless the user edits the field; merely opening and saving
    // the form does not convert it again.
    connect(periodeChamp_, &QLineEdit::textEdited, this,
            [this](const QString& t) { periode_ = Formatters::moisAnneeVersStockage(t); });
    ligne->addWidget(personnelui::champ(QStringLiteral("Période (MM-AAAA) *"), periodeChamp_, form, &erreurPeriode_),
                     1);
    // Nothing here depends on the day, so its changes are not followed: _sauvegarder() asks the
    // field for its date.
    dateChamp_ = new ChampDate(QStringLiteral("Date de paiement *"), paiement_.date_paiement, form);
    dateChamp_->definirDernierJour(aujourdhui);
    ligne->addWidget(dateChamp_, 1, Qt::AlignTop);
    v->addLayout(ligne);
    salaire_ = personnelui::champMontant(QStringLiteral("salaireModification"));
    primes_ = personnelui::champMontant(QStringLiteral("primesModification"));
    indemnites_ = personnelui::champMontant(QStringLiteral("indemnitesModification"));
    salaire_->setText(entier(paiement_.salaire_base));
    primes_->setText(entier(paiement_.primes));
    indemnites_->setText(entier(paiement_.indemnites));
    // Connected once the stored amounts are in place, which is why the constructor ends with its
    // own call to actualiser().
    for (QLineEdit* c : {salaire_, primes_, indemnites_})
        connect(c, &QLineEdit::textChanged, this, &DialogModifierPaiementSalaire::actualiser);
    champsMontants(v, form, large, salaire_, primes_, indemnites_);
    modeChoix_ = choixModes(QStringLiteral("modeModification"), mobile, carteActive, mode_);
    connect(modeChoix_, &QComboBox::activated, this, [this](int i) { mode_ = modeChoix_->itemData(i).toString(); });
    v->addWidget(personnelui::champ(QStringLiteral("Mode de paiement"), modeChoix_, form));
    notes_ = new QLineEdit(paiement_.notes);
    notes_->setObjectName(QStringLiteral("notesModification"));
    v->addWidget(personnelui::champ(QStringLiteral("Notes"), notes_, form));
    auto* recap = new QFrame(form);
    recap->setObjectName(QStringLiteral("recapPaiement"));
    auto* vr = new QVBoxLayout(recap);
    vr->setContentsMargins(12, 10, 12, 10);
    net_ = ligneRecap(vr, recap, QStringLiteral("Net à payer"), QStringLiteral("netModification"), nullptr, 17, 800);
    v->addWidget(recap);

    auto* defile = new ScrollableAvecFleches(form, QMargins(0, 0, 14, 0), carte());
    // Same rule as for a new payment with tighter bounds, 240 and 460: a window of 600 gives 410,
    // and having no context gives 460.
    defile->setFixedHeight(std::min(460, std::max(240, (contexte ? contexte->window()->height() : 800) - 190)));
    contenu()->addWidget(defile);
    annuler_ = new QPushButton(QStringLiteral("Annuler"), carte());
    annuler_->setObjectName(QStringLiteral("annulerModification"));
    annuler_->setProperty("variante", "texte");
    connect(annuler_, &QPushButton::clicked, this, [this] { fermer(0); });
    enregistrer_ = miseenpage::bouton(
        QStringLiteral("Enregistrer"),
        {.nom = QStringLiteral("enregistrerModification"), .variante = "rempli", .glyphe = icones::disquette}, carte());
    connect(enregistrer_, &QPushButton::clicked, this, &DialogModifierPaiementSalaire::_sauvegarder);
    ajouterAction(annuler_);
    ajouterAction(enregistrer_);
    actualiser();
}

// The sum is read from the fields each time, so the displayed amount and the test that enables
// saving agree: 100 000, 10 000 and 5 000 give 115 000.
Montant DialogModifierPaiementSalaire::_brut() const {
    return Montant::lireChiffres(salaire_->text()) + Montant::lireChiffres(primes_->text()) +
           Montant::lireChiffres(indemnites_->text());
}

void DialogModifierPaiementSalaire::actualiser() {
    if (!enregistrer_) return;
    net_->setText(texteMontant(_brut(), StyleMontant::document));
    // A total of zero cannot be saved, even if the period and the other fields are filled in.
    enregistrer_->setEnabled(!enregistrement_ && _brut() > Montant());
    annuler_->setEnabled(!enregistrement_);
}

void DialogModifierPaiementSalaire::_sauvegarder() {
    if (enregistrement_) return;
    const bool vide = periodeChamp_->text().trimmed().isEmpty();
    erreurPeriode_->setText(QStringLiteral("Requis"));
    erreurPeriode_->setVisible(vide);
    if (vide) return;
    enregistrement_ = true;
    actualiser();
    // The request is a snapshot of the form, captured by value: edits made during the write do not
    // reach it.
    ModificationPaiement m;
    m.datePaiement = dateChamp_->date();
    m.modePaiement = mode_;
    m.indemnites = Montant::lireChiffres(indemnites_->text());
    m.primes = Montant::lireChiffres(primes_->text());
    m.salaireBase = Montant::lireChiffres(salaire_->text());
    m.notes = notes_->text().trimmed();
    m.periode = periode_;
    const SalairesService s = service_;
    const qint64 id = paiement_.id;
    tache::lancer(
        this, [s, id, m] { return s.modifierPaiement(id, m); },
        [this](tache::Issue<ResultatAnnulation> r) {
            enregistrement_ = false;
            actualiser();
            // There are two ways to fail: the task itself did not succeed, or it did and the
            // service answered with succes false. The result may be read only once ok() is known
            // to be true, hence the order of the test.
            if (r.ok() && r->succes) {
                emit enregistre();
                return;
            }
            // A declined change may come without a message; the empty text is then replaced below
            // by a general sentence, so the warning is never blank.
            const QString t = r.ok() ? r->message.value_or(QString())
                                     : tache::texteEchec(r, QStringLiteral("Erreur lors de l'enregistrement"));
            personnelui::avertir(this, QStringLiteral("Erreur"),
                                 t.isEmpty() ? QStringLiteral("Erreur lors de la modification") : t);
        });
}
