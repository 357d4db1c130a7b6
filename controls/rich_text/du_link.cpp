// duLink, and the registration of the rich statics family's tags.
#include "rich_text/du_link.h"

#include "window/du_control_factory.h"
#include "du_control_library.h"
#include "window/du_notify.h"
#include "window/du_plugin_registry.h"
#include "rich_text/du_static_ex.h"
#include "rich_text/du_xml_static.h"

#include <shellapi.h>

// Maps the "link", "xmlstatic" and "staticex" tags to factories that each return a new instance.
void duRegisterRichStaticControls()
{
    duRegisterControl(L"link", []() -> duPlugin* { return new duLink; });
    duRegisterControl(L"xmlstatic", []() -> duPlugin* { return new duXmlStatic; });
    duRegisterControl(L"staticex", []() -> duPlugin* { return new duStaticEx; });
}

// Every pointer event stores the new look and repaints at once.
void duLink::Show(UINT state)
{
    state_ = state;
    Redraw(this, TRUE);
}

void duLink::OnMouseIn(POINT) { Show(DU_STATE_OVER); }
void duLink::OnMouseLeave(POINT) { Show(DU_STATE_NORMAL); }
void duLink::OnMouseLDown(POINT) { Show(DU_STATE_PRESS); }

void duLink::OnMouseLUp(POINT)
{
    // The state is read before Show resets it, so only a release that follows a press on the link
    // opens the URL.
    const UINT state = GetState();
    Show(DU_STATE_OVER);
    // The validity check after the repaint keeps the URL and notification from running on a link
    // that is already gone.
    if (state != DU_STATE_PRESS || !IsValidPlugin(this))
        return;
    OpenUrl();
    NotifyHost(this, DUM_LKCLICK, 0, 0);
}

void duLink::RegisterControlProperty()
{
    AddProperty(DU_PROP_STRING, L"url", url_, DU_URL_CAPACITY);
}

void duLink::OnCreate() {}

void duLink::DrawObject(HDC dc) { duDrawPluginStyle(this, dc); }

LPCWSTR duLink::GetUrl() { return url_; }

void duLink::SetUrl(LPCWSTR url)
{
    if (url)
        duCopyString(url_, url);
}

int duLink::OpenUrl()
{
    if (!url_[0])
        return 0;
    const HINSTANCE result = ::ShellExecuteW(nullptr, L"open", url_, nullptr, nullptr, SW_SHOWNORMAL);
    // ShellExecuteW returns an HINSTANCE that carries its status code, which is narrowed to int
    // here.
    return static_cast<int>(reinterpret_cast<INT_PTR>(result));
}
