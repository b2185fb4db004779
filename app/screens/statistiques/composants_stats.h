#pragma once
// The pieces the statistics tabs are made of: figure cards (with their trend badge), wide cards of
// the figures "now", the four-card row (one row above 700 px, two rows of two otherwise), section
// headings, the thin share bar, the payment-mode section (pie, legend, lines) and the glossary.

#include "core/widgets/icones.h"
#include "models/statistiques.h"
#include "screens/statistiques/statistiques_etat.h"

#include <QFrame>
#include <QList>
#include <QWidget>

#include <optional>

class CamembertModes;
class QGridLayout;
class QLabel;
class QVBoxLayout;

namespace stats {

// Pictograms of the statistics (codepoints of the icon font).
inline constexpr icones::Glyphe kPlageDates = icones::Glyphe(0xe916);
inline constexpr icones::Glyphe kSmartphone = icones::Glyphe(0xe32c);
inline constexpr icones::Glyphe kCarteBancaire = icones::Glyphe(0xe870);
inline constexpr icones::Glyphe kDollar = icones::Glyphe(0xe227);

// The accents of the cards, drawn by the theme sheet (property "accentStat").
enum class Accent { bleu, vert, rouge, orange, violet, teal, indigo, or_, gris };
RoleCouleur role(Accent a);
QColor couleur(Accent a);
const char* nom(Accent a);
icones::Glyphe glypheMode(const StatModePaiement& m);
// A data colour as text or pictogram: lightened on the dark theme when it would sink into it.
QColor lisible(const QColor& c);

// "CA Période" … : icon, badge, title, value, and "vs période préc." under a trend.
QFrame* _KpiCard(const QString& titre, const QString& valeur, icones::Glyphe g, Accent a,
                 std::optional<statsregles::Tendance> tendance = std::nullopt, QWidget* parent = nullptr);
QLabel* _TrendBadge(const statsregles::Tendance& t, QWidget* parent);
// A wide card: icon, title over subtitle, the amount at the right.
QFrame* _CreancesActuellesCard(const Montant& montant, const QString& titre, const QString& sousTitre, icones::Glyphe g,
                               Accent a, QWidget* parent = nullptr);
// "TEXTE" in small bold capitals (the key-figures tab) or as written (the revenue tab).
QLabel* _sectionTitle(const QString& texte, QWidget* parent);
QLabel* _sectionLabel(const QString& texte, QWidget* parent);

// Four cards, one row when wider than 700 px, else two rows of two.
class Row4 : public QWidget {
    Q_OBJECT
public:
    Row4(QList<QWidget*> cartes, QWidget* parent = nullptr);
    bool surUneLigne() const { return uneLigne_; }

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void disposer(bool uneLigne);
    QList<QWidget*> cartes_;
    QGridLayout* grille_;
    bool uneLigne_ = false;
};

// A thin bar filled to a share (0 … 1) in a colour.
class BarrePart : public QWidget {
    Q_OBJECT
public:
    BarrePart(double part, QColor couleur, QWidget* parent = nullptr);
    double part() const { return part_; }
    QSize sizeHint() const override { return {120, 6}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    double part_;
    QColor couleur_;
};

// The payment modes: the pie and its legend side by side (stacked when narrow), then one line per
// mode with its amount, a share bar and its count. The shares are of the rows' total.
class ModesPaiementSection : public QWidget {
    Q_OBJECT
public:
    ModesPaiementSection(const QList<StatModePaiement>& modes, int rayon, int rayonSurligne, QWidget* parent = nullptr);
    CamembertModes* camembert() const { return pie_; }
    // The legend's share texts, in order ("45.2%").
    QStringList partsLegende() const { return parts_; }

private:
    CamembertModes* pie_ = nullptr;
    QStringList parts_;
};

// "Glossaire & abréviations": collapsed at first; its header toggles it.
class LegendeStatistiques : public QFrame {
    Q_OBJECT
public:
    explicit LegendeStatistiques(QWidget* parent = nullptr);
    bool deplie() const { return deplie_; }
    void basculer();
    static const QList<std::pair<QString, QString>>& entrees();

protected:
    void mousePressEvent(QMouseEvent* e) override;

private:
    bool deplie_ = false;
    QWidget* corps_ = nullptr;
    QLabel* chevron_ = nullptr;
    QWidget* entete_ = nullptr;
};

}  // namespace stats
