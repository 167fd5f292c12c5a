#include "webform/HtmlEngine.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPluginLoader>

#include <unistd.h>

#if QT_CONFIG(opengl)
#include <QOpenGLContext>
QT_BEGIN_NAMESPACE
// Qt's own set-up of the context that every OpenGL context of the program shares (what
// Qt::AA_ShareOpenGLContexts makes when the application object is built).
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);
QT_END_NAMESPACE
#endif

namespace velmora {

namespace {

struct ModuleState {
    bool tried = false;
    HtmlEngine* engine = nullptr;
    QString error;
};

ModuleState& State()
{
    static ModuleState state;
    return state;
}

#if QT_CONFIG(opengl)
QOpenGLContext* sharedContext = nullptr;

void DropSharedContext()
{
    if (QOpenGLContext::globalShareContext() == sharedContext)
        qt_gl_set_global_share_context(nullptr);
    delete sharedContext;
    sharedContext = nullptr;
}
#endif

// The engine draws its pages with OpenGL in contexts shared with one global context, which Qt
// makes at start-up only when asked to before the application object exists. Making it now,
// right before the engine is loaded, spares every start of the program the OpenGL stack.
void MakeSharedContext()
{
#if QT_CONFIG(opengl)
    if (QOpenGLContext::globalShareContext() || sharedContext)
        return;
    sharedContext = new QOpenGLContext;
    sharedContext->setFormat(QSurfaceFormat::defaultFormat());
    // Kept even when it cannot be created (no OpenGL on this display), as Qt keeps its own: the
    // engine then draws in software. Without any shared context the engine would crash.
    (void)sharedContext->create();
    qt_gl_set_global_share_context(sharedContext);
    qAddPostRoutine(DropSharedContext);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
#endif
}

// Shown in place of a view when the engine could not be loaded.
class EngineMissing : public QLabel, public WebFormBrowser, public LocalHtmlBrowser {
public:
    EngineMissing(QWidget* parent, const QString& reason)
        : QLabel(QStringLiteral("The page cannot be shown: %1").arg(reason), parent)
    {
        setAlignment(Qt::AlignCenter);
        setWordWrap(true);
        setAccessibleName(QStringLiteral("HTML page"));
    }
    QWidget* Widget() override { return this; }
    void OpenFile(const QString&) override {}
    void ShowFile(const QString&) override {}
};

} // namespace

namespace HtmlEngineModule {

QString Path()
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath()
                           + QStringLiteral("/../lib/velmora/libvelmora_webengine.so"));
}

HtmlEngine* Load(QString* error)
{
    ModuleState& state = State();
    if (!state.tried) {
        state.tried = true;
        const QString path = Path();
        if (!QFileInfo(path).isFile()) {
            state.error = QStringLiteral("the browser module %1 is missing.").arg(path);
        } else {
            // The engine refuses to start its sandbox for the root user and would end the
            // program; for root only, it runs without it (it shows local files).
            if (geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
                qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
            MakeSharedContext();
            QPluginLoader loader(path);
            state.engine = qobject_cast<HtmlEngine*>(loader.instance());
            if (!state.engine)
                state.error = QStringLiteral("the browser module could not be loaded: %1").arg(loader.errorString());
        }
    }
    if (!state.engine && error)
        *error = state.error;
    return state.engine;
}

bool IsLoaded()
{
    return State().engine != nullptr;
}

} // namespace HtmlEngineModule

WebFormBrowser* MakeWebFormBrowser(QWidget* page)
{
    QString error;
    if (HtmlEngine* engine = HtmlEngineModule::Load(&error))
        return engine->CreateWebFormBrowser(page);
    return new EngineMissing(page, error);
}

LocalHtmlBrowser* MakeLocalHtmlBrowser(QWidget* parent)
{
    QString error;
    if (HtmlEngine* engine = HtmlEngineModule::Load(&error))
        return engine->CreateLocalHtmlBrowser(parent);
    return new EngineMissing(parent, error);
}

} // namespace velmora
