#include "MainView.h"

#include "Accessibility.h"
#include "Look.h"
#include "TaglineGrid.h"
#include "base/Layout.h"
#include "shell/Program.h"
#include "store/RecordSetModel.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QShortcut>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>

namespace {

// Our own drawing for every button: an icon theme's pictures come in another style, and some of its
// dark ones vanish on a dark bar.
QIcon iconFor(const QString& key) {
    return QIcon(QStringLiteral(":/icons/%1.svg").arg(key));
}

// A mode button and its lit twin both bear the mode's name; the state is told beside it.
QString modeName(const QString& key) {
    const QString plain = key.endsWith(QLatin1String("On")) ? key.chopped(2) : key;
    for (const ToolbarEntry& entry : toolbarLayout())
        if (entry.key == plain)
            return entry.tooltip;
    return key;
}

// One line of an etched rule in the theme's shade or light, so that it shows on a dark face as on a light one.
QFrame* rule(QWidget* parent, int top, QPalette::ColorRole shade) {
    auto* line = new QFrame(parent);
    line->setGeometry(0, top, px(9195), 1);
    line->setBackgroundRole(shade);
    line->setAutoFillBackground(true);
    return line;
}

QLabel* boxedLabel(QWidget* parent, const QString& name, const QString& text, const QRect& place) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setObjectName(name);
    label->setGeometry(place);
    label->setAlignment(Qt::AlignCenter);
    label->setFrameStyle(QFrame::Box | QFrame::Plain);
    label->setFont(fitFont(sansFont(9.75, true), text, place.width() - 4));
    setTextColour(label, Colour::Navy);
    return label;
}

} // namespace

MainView::MainView(Program& program) : m_program(program) {
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Quillory"));
    // Qt names a minimized window by its icon text: the window a purge minimizes keeps its name.
    setWindowIconText(windowTitle());
    setWindowIcon(QIcon(QStringLiteral(":/icons/quillory.png")));
    setFont(sansFont(8.25, true));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);

    buildMenus();
    auto* client = new QWidget(this);
    client->setFixedSize(px(9195), px(5190));
    setCentralWidget(client);
    rule(client, px(0), QPalette::Dark);
    rule(client, px(0) + 1, QPalette::Light);
    rule(client, px(425), QPalette::Dark);
    rule(client, px(425) + 1, QPalette::Light);
    buildToolbar(client);
    buildStoreViews(client);
    buildStatusBar(client);

    auto* close = new QPushButton(QStringLiteral("E&xit"), client);
    close->setObjectName(QStringLiteral("cmdClose"));
    close->setGeometry(twipsRect(8055, 4725, 1095, 420));
    close->setFont(sansFont(12, true));
    connect(close, &QPushButton::clicked, this, [this] { m_program.guarded([this] { m_program.Exit(); }); });

    layout()->setSizeConstraint(QLayout::SetFixedSize);
    render();
}

MainView::~MainView() = default;

void MainView::buildToolbar(QWidget* client) {
    m_toolbar = new QToolBar(client);
    m_toolbar->setObjectName(QStringLiteral("Toolbar1"));
    m_toolbar->setAccessibleName(QStringLiteral("Toolbar"));
    m_toolbar->setGeometry(twipsRect(0, 30, 8490, 390));
    m_toolbar->setIconSize(QSize(16, 16));
    m_toolbar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // Tight enough that the widest state (Refresh and AllTags shown) leaves Help on the bar.
    m_toolbar->setStyleSheet(QStringLiteral("QToolBar { spacing: 0px; padding: 0px; }"
                                            "QToolButton { padding: 1px; margin: 0px; }"));
    for (const ToolbarEntry& entry : toolbarLayout()) {
        if (entry.key.isEmpty()) {
            m_toolbar->addSeparator();
            continue;
        }
        // The tooltip is the action's text, so screen readers name the button by it.
        QAction* action = m_toolbar->addAction(iconFor(entry.key), entry.tooltip);
        action->setObjectName(entry.key);
        action->setToolTip(entry.tooltip);
        // Only a button that shows a state is a toggle; a screen reader calls the rest push buttons.
        action->setCheckable(entry.toggle);
        const QString key = entry.key;
        connect(action, &QAction::triggered, this, [this, key] {
            m_program.toolbarClicked(key);
            requestRender();
        });
        if (auto* button = qobject_cast<QToolButton*>(m_toolbar->widgetForAction(action))) {
            button->setObjectName(QStringLiteral("button_") + key);
            button->setFocusPolicy(Qt::TabFocus);
            button->setAccessibleName(entry.toggle ? modeName(key) : entry.tooltip);
            if (entry.toggle)
                announceAsPushButton(button);
        }
        m_buttons[key] = action;
    }

    m_delayBox = new QComboBox(client);
    m_delayBox->setObjectName(QStringLiteral("cboDelayTags"));
    m_delayBox->setAccessibleName(QStringLiteral("Tagline delay in minutes"));
    // On Linux Qt names an editable combo box by its text ("1") and takes the name from a label that has
    // the box as its buddy. There is no room for one on the bar: it is there for assistive tools only.
    auto* delayLabel = new QLabel(m_delayBox->accessibleName(), client);
    delayLabel->setObjectName(QStringLiteral("lblDelayTags"));
    delayLabel->setBuddy(m_delayBox);
    delayLabel->hide();
    m_delayBox->setEditable(true);
    m_delayBox->addItems({"0", "1", "2", "5", "10", "15", "30", "60", "120"});
    m_delayBox->setGeometry(twipsRect(8520, 75, 675, 315));
    m_delayBox->setFont(sansFont(8.25));
    setTextColour(m_delayBox, Colour::Navy, Qt::white);
    m_delayBox->setInsertPolicy(QComboBox::NoInsert);
    // The logic holds the box's text as it is typed, so a render never takes a keystroke back.
    connect(m_delayBox, &QComboBox::editTextChanged, this, [this](const QString& text) {
        if (!m_rendering)
            m_program.delayBoxEdited(text);
    });
    connect(m_delayBox, &QComboBox::activated, this, [this] {
        m_program.delayBoxChosen(m_delayBox->currentText());
        requestRender();
    });
    // Enter takes a typed delay as choosing one from the list does.
    connect(m_delayBox->lineEdit(), &QLineEdit::returnPressed, this, [this] {
        m_program.delayBoxChosen(m_delayBox->currentText());
        requestRender();
    });
    m_delayBox->installEventFilter(this);
    m_delayBox->lineEdit()->installEventFilter(this);
}

void MainView::buildMenus() {
    for (const MenuLayout& layout : menuLayout()) {
        QMenu* menu = menuBar()->addMenu(layout.caption);
        menu->setObjectName(layout.name);
        for (const MenuEntry& entry : layout.items) {
            if (entry.name.isEmpty()) {
                menu->addSeparator();
                continue;
            }
            QAction* action = menu->addAction(entry.caption);
            action->setObjectName(entry.name);
            const QString name = entry.name;
            connect(action, &QAction::triggered, this, [this, name] {
                m_program.menuClicked(name);
                requestRender();
            });
            m_menuItems[name] = action;
        }
    }
    for (const char* name : {"mnuDateTime", "mnuMinimize", "mnuNetwork"}) {
        QAction* preference = m_menuItems.at(QLatin1String(name));
        preference->setCheckable(true);
        announceAsCheckItem(preference);
    }
    // F1 is the Help menu item, and runs its command from every window of the program.
    QAction* help = m_menuItems.at(QStringLiteral("mnuHelp2"));
    help->setShortcut(QKeySequence::HelpContents);
    help->setShortcutContext(Qt::ApplicationShortcut);
}

void MainView::buildStoreViews(QWidget* client) {
    m_model = new RecordSetModel(
        [this](const std::function<void(TaglineStore&)>& action) {
            m_program.storeEvent(action);
            requestRender();
        },
        this);

    m_grid = new TaglineGrid(
        [this](long long row) {
            m_program.rowChosen(row);
            requestRender();
            const TaglineStore* store = m_program.store();
            return store ? store->AbsolutePosition() : -1LL;
        },
        client);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setAccessibleName(QStringLiteral("Taglines"));
    m_grid->setGeometry(twipsRect(0, 495, 9195, 3385));
    m_grid->setModel(m_model);
    m_grid->horizontalHeader()->hide();
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_grid->verticalHeader()->setDefaultSectionSize(18);
    m_grid->verticalHeader()->setFixedWidth(18);
    m_grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed);
    m_grid->setFont(sansFont(8.25));
    setTextColour(m_grid, Colour::Navy, Qt::white);
    // The Delete key on a tagline's row is Delete Current Tagline: a neighbour becomes current and the
    // count follows.
    auto* erase = new QShortcut(QKeySequence::Delete, m_grid, nullptr, nullptr, Qt::WidgetShortcut);
    connect(erase, &QShortcut::activated, this, [this] {
        const QModelIndex current = m_grid->currentIndex();
        const TaglineStore* store = m_program.store();
        if (current.isValid() && store && current.row() == store->AbsolutePosition()) {
            m_program.toolbarClicked(QStringLiteral("Delete"));
            requestRender();
        }
    });

    m_tagline = new QLineEdit(client);
    m_tagline->setObjectName(QStringLiteral("txtTagline"));
    m_tagline->setAccessibleName(QStringLiteral("Current tagline"));
    m_tagline->setGeometry(twipsRect(0, 3900, 9195, 375));
    m_tagline->setAlignment(Qt::AlignCenter);
    m_tagline->setFont(sansFont(9.75, true));
    setTextColour(m_tagline, Colour::Purple);
    m_tagline->setText(Text::InitialTaglineBox);
    // Every change but the render's own, so that text an assistive tool sets is an edit like typing.
    connect(m_tagline, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!m_rendering)
            m_program.taglineEdited(text);
    });
    m_tagline->installEventFilter(this);

    boxedLabel(client, QStringLiteral("Label1"), QStringLiteral("Quillory"), twipsRect(0, 4320, 1995, 345));

    auto* navigator = new QFrame(client);
    navigator->setObjectName(QStringLiteral("Taglines"));
    navigator->setAccessibleName(QStringLiteral("Navigator"));
    navigator->setGeometry(twipsRect(2100, 4320, 4995, 345));
    navigator->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto* row = new QHBoxLayout(navigator);
    row->setContentsMargins(1, 1, 1, 1);
    row->setSpacing(0);
    auto navButton = [&](const QString& name, const QString& glyph, const QString& label, Navigation::Step step) {
        auto* button = new QToolButton(navigator);
        button->setObjectName(name);
        button->setText(glyph);
        button->setToolTip(label);
        button->setAccessibleName(label);
        button->setFixedSize(22, px(345) - 4);
        connect(button, &QToolButton::clicked, this, [this, step] {
            m_program.navigate(step);
            requestRender();
        });
        row->addWidget(button);
    };
    navButton(QStringLiteral("navFirst"), QStringLiteral("|\u25C0"), QStringLiteral("First tagline"),
              Navigation::Step::First);
    navButton(QStringLiteral("navPrevious"), QStringLiteral("\u25C0"), QStringLiteral("Previous tagline"),
              Navigation::Step::Previous);
    auto* caption = new QLabel(QStringLiteral("                      Navigator"), navigator);
    caption->setObjectName(QStringLiteral("navCaption"));
    caption->setFont(sansFont(8.25, true));
    row->addWidget(caption, 1);
    navButton(QStringLiteral("navNext"), QStringLiteral("\u25B6"), QStringLiteral("Next tagline"),
              Navigation::Step::Next);
    navButton(QStringLiteral("navLast"), QStringLiteral("\u25B6|"), QStringLiteral("Last tagline"),
              Navigation::Step::Last);

    boxedLabel(client, QStringLiteral("lblData"), QStringLiteral(" Version 1.13   32-bit"),
               twipsRect(7200, 4320, 1995, 330))
        ->setAccessibleDescription(QStringLiteral("Version"));
}

void MainView::buildStatusBar(QWidget* client) {
    auto* bar = new QStatusBar(client);
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bar->setAccessibleName(QStringLiteral("Status"));
    bar->setGeometry(twipsRect(0, 4680, 7995, 495));
    bar->setSizeGripEnabled(false);
    const QString names[] = {{}, "Namel", "Email", "TotalTags", "SearchTotal"};
    const QString roles[] = {{}, "Chosen name", "Chosen e-mail address", "Tagline count", "Search result"};
    for (int i = 1; i <= 4; ++i) {
        auto* panel = new QLabel(bar);
        panel->setObjectName(QStringLiteral("panel") + QString::number(i));
        // A screen reader speaks the value itself; what the value is goes in the description.
        panel->setAccessibleDescription(roles[i]);
        panel->setTextFormat(Qt::PlainText);
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setMinimumWidth(px(i == 4 ? 1764 : 882));
        panel->setFont(sansFont(8.25, true));
        panel->setProperty("key", names[i]);
        bar->addWidget(panel);
        m_panels[i] = panel;
    }
}

// The panels size to their text, but a long name or address is cut short rather than pushing the count
// off the bar: the two share what the count and the search total leave.
void MainView::fitNamePanels() {
    constexpr int Gaps = 40; // the bar's margins and the spaces between its panels, with some to spare
    QWidget* bar = m_panels[1]->parentWidget();
    int room = bar->contentsRect().width() - Gaps;
    for (int i = 3; i <= 4; ++i)
        if (!m_panels[i]->isHidden())
            room -= std::max(m_panels[i]->sizeHint().width(), m_panels[i]->minimumWidth());
    const int wants[] = {0, m_panels[1]->sizeHint().width(), m_panels[2]->sizeHint().width()};
    for (int i = 1; i <= 2; ++i) {
        const int share = std::max(room / 2, room - wants[3 - i]);
        m_panels[i]->setMaximumWidth(std::max(share, m_panels[i]->minimumWidth()));
    }
}

void MainView::attachStore() {
    m_model->setStore(m_program.store());
}

QWidget* MainView::control(const QString& name) const {
    return findChild<QWidget*>(name);
}

void MainView::requestRender() {
    if (m_renderDue)
        return;
    m_renderDue = true;
    QTimer::singleShot(0, this, [this] {
        if (m_renderDue)
            render();
    });
}

void MainView::render() {
    m_renderDue = false;
    if (m_rendering || isMinimized())
        return;
    m_rendering = true;
    const MainState& state = m_program.state();
    QString focused; // the toolbar button the keyboard is on
    for (auto& [key, action] : m_buttons)
        if (QWidget* button = m_toolbar->widgetForAction(action); button && button->hasFocus())
            focused = key;
    for (auto& [key, action] : m_buttons) {
        const ToolButtonState& button = state.window.toolbar.at(key);
        action->setVisible(button.visible);
        action->setEnabled(button.enabled);
        action->setChecked(button.pressed);
    }
    // A mode button that hides gives way to its twin ("Static" to "StaticOn", and back): the keyboard
    // stays on the mode just chosen rather than moving on to the next button, which Space would press.
    if (!focused.isEmpty() && !m_buttons.at(focused)->isVisible()) {
        const QString twin = focused.endsWith(QLatin1String("On")) ? focused.chopped(2) : focused + QLatin1String("On");
        if (const auto other = m_buttons.find(twin); other != m_buttons.end() && other->second->isVisible()) {
            m_toolbar->layout()->activate(); // the bar shows and hides its buttons in its layout
            m_toolbar->widgetForAction(other->second)->setFocus(Qt::TabFocusReason);
        }
    }
    for (auto& [name, action] : m_menuItems) {
        const MenuItemState& item = state.window.menu.at(name);
        action->setEnabled(item.enabled);
        if (action->isCheckable())
            action->setChecked(item.checked);
    }
    for (int i = 1; i <= 4; ++i)
        m_panels[i]->setText(state.window.panel[i]);
    m_panels[4]->setVisible(state.window.panel4Visible);
    fitNamePanels();

    if (m_delayBox->currentText() != state.window.delayBoxText)
        m_delayBox->setEditText(state.window.delayBoxText);
    if (state.window.delayBoxVisible && !m_delayBox->isVisible()) {
        // Shown by the Delay button: ready for typing over, and leaving it sets the delay.
        m_delayBox->setVisible(true);
        m_delayBox->setFocus();
        m_delayBox->lineEdit()->selectAll();
    }
    m_delayBox->setVisible(state.window.delayBoxVisible);

    m_grid->setEnabled(state.window.gridEnabled);
    if (TaglineStore* store = m_program.store()) {
        if (m_model->store() != store)
            attachStore();
        const QString text = store->fieldText();
        if (m_tagline->text() != text) {
            m_tagline->setText(text);
            m_tagline->setCursorPosition(0); // a tagline longer than the box shows its start
        }
        m_model->refreshMarks();
        m_grid->showCurrent(store->AbsolutePosition());
    }
    m_rendering = false;
}

bool MainView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_tagline && event->type() == QEvent::FocusIn) {
        m_program.taglineGotFocus();
        requestRender();
    }
    if (watched == m_tagline && event->type() == QEvent::FocusOut)
        m_program.taglineLostFocus();
    const bool inDelayBox = watched == m_delayBox || watched == m_delayBox->lineEdit();
    if (inDelayBox && event->type() == QEvent::MouseButtonDblClick) {
        m_program.delayBoxChosen(m_delayBox->currentText());
        requestRender();
    }
    if (inDelayBox && event->type() == QEvent::FocusOut && m_delayBox->isVisible() &&
        !m_delayBox->view()->isVisible()) {
        m_program.delayBoxChosen(m_delayBox->currentText());
        requestRender();
    }
    return QMainWindow::eventFilter(watched, event);
}

// The program hears of a paint once the event loop turns after it: work it starts then never comes
// between the window and its first picture on the screen.
bool MainView::event(QEvent* event) {
    const bool handled = QMainWindow::event(event);
    if ((event->type() == QEvent::Paint || (event->type() == QEvent::Show && isMinimized())) && !m_drawnNoticeDue) {
        m_drawnNoticeDue = true;
        QTimer::singleShot(0, this, [this] {
            m_drawnNoticeDue = false;
            m_program.mainWindowDrawn();
        });
    }
    return handled;
}

// A minimized window is neither rendered nor painted: an import moves the store several times a
// line, and the grid would draw its rows for each move. It catches up when it is shown again.
void MainView::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    setUpdatesEnabled(!isMinimized());
    render();
}

void MainView::closeEvent(QCloseEvent* event) {
    if ((mayClose && !mayClose()) || !m_program.MainWindowClosing()) {
        event->ignore();
        return;
    }
    event->accept();
    emit closed();
}
