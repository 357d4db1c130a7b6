// duFlash (tag "flash"): a duHwndObj that hosts the Shockwave Flash ActiveX control in the engine's
// minimal OLE container and drives a video-player movie through the control's external-interface
// calls. Without the control (class not registered, a failing step) it stays empty and every
// player operation returns quietly.
#pragma once

#include "com_ptr.h"
#include "hosted/du_hwnd_obj.h"

#include <ocidl.h>
#include <oleidl.h>

#include <string>
#include <vector>

class CControlContainer;
class duFlashEventSink;

// The movie location and media file fields, in characters with the terminator.
const size_t DU_FLASH_TEXT_CAPACITY = 1024;

// Player states of GetPlayState.
enum : int {
    DU_FLASH_UNKNOWN = 1,
    DU_FLASH_IDLE = 2,
    DU_FLASH_BUFFERING = 3,
    DU_FLASH_PLAYING = 4,
    DU_FLASH_PAUSED = 5,
};

class duFlash : public duHwndObj {
    DU_OBJECT_CLASS(duFlash)

public:
    duFlash() = default;

    void STDMETHODCALLTYPE RegisterControlProperty() override;
    void STDMETHODCALLTYPE OnCreate() override;
    void STDMETHODCALLTYPE Resize(const RECT* parent) override;
    void STDMETHODCALLTYPE DrawObject(HDC) override {}

    // Slots 101-111.
    virtual LPCWSTR STDMETHODCALLTYPE GetUrl();
    // At most 1023 characters are kept; null empties; the movie follows when the control exists.
    virtual void STDMETHODCALLTYPE SetUrl(LPCWSTR url);
    virtual IDispatch* STDMETHODCALLTYPE GetFlashObject();
    virtual CControlContainer* STDMETHODCALLTYPE GetContainerObject();
    // A file loads it (once the player is ready); null plays.
    virtual void STDMETHODCALLTYPE SetMediaFile(LPCWSTR file);
    virtual void STDMETHODCALLTYPE StopMedia();
    virtual int STDMETHODCALLTYPE GetPlayState();
    virtual void STDMETHODCALLTYPE PauseMedia();
    virtual LPCWSTR STDMETHODCALLTYPE GetMediaFile();
    virtual BOOL STDMETHODCALLTYPE IsAllowFullScreen();
    virtual void STDMETHODCALLTYPE SetAllowFullScreen(BOOL allow);

    // ---- Not virtual ----
    // The movie reported name="playerReady": from now on media calls go through.
    void OnPlayerReady();
    bool IsPlayerReady() const { return ready_; }
    // The ProgID of the hosted control (the tests register a stand-in under it).
    static LPCWSTR ProgId() { return L"ShockwaveFlash.ShockwaveFlash"; }

protected:
    ~duFlash();

private:
    struct Connection {
        ComPtr<IConnectionPoint> point;
        DWORD cookie;
        duFlashEventSink* sink;
    };

    bool CreateControl();
    void ConnectSinks();
    // CallFunction with the request; true with the answer when the control answered.
    bool Call(const std::wstring& request, std::wstring* answer = nullptr);
    bool PutProperty(LPCWSTR name, LPCWSTR value);
    bool GetProperty(LPCWSTR name, std::wstring* value);

    wchar_t url_[DU_FLASH_TEXT_CAPACITY] = {};
    wchar_t media_[DU_FLASH_TEXT_CAPACITY] = {};
    ComPtr<IDispatch> flash_;
    CControlContainer* container_ = nullptr;
    bool ready_ = false;
    ComPtr<IOleObject> ole_;
    std::vector<Connection> connections_;
};
