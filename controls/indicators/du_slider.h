// duSlider (tag "slider"): a track whose filled part (the fore style) ends at the thumb; a click
// jumps the thumb there and a drag on the thumb moves it, snapped to whole positions of 0 .. maxpos,
// each move reported with DUM_SLIDERCHANGED.
#pragma once

#include "window/du_plugin.h"

class duSlider : public duPlugin {
    DU_OBJECT_CLASS(duSlider)

public:
    duSlider() = default;

    void STDMETHODCALLTYPE Resize(const RECT* parent) override;
    void STDMETHODCALLTYPE OnMouseLeave(POINT pt) override;
    void STDMETHODCALLTYPE OnMouseLDown(POINT pt) override;
    void STDMETHODCALLTYPE OnMouseLUp(POINT pt) override;
    void STDMETHODCALLTYPE OnMouseMove(POINT pt) override;
    void STDMETHODCALLTYPE RegisterControlProperty() override;
    void STDMETHODCALLTYPE OnCreate() override;
    void STDMETHODCALLTYPE DrawObject(HDC dc) override;

    // Slots 98-111. The size and orientation setters store and lay out again.
    virtual int STDMETHODCALLTYPE GetPos();
    // Ignored outside 0 .. maxpos and while maxpos is 0.
    virtual void STDMETHODCALLTYPE SetPos(int pos);
    virtual int STDMETHODCALLTYPE GetMaxPos();
    // Negative values are ignored; the position is kept within the new range.
    virtual void STDMETHODCALLTYPE SetMaxPos(int maxPos);
    virtual int STDMETHODCALLTYPE GetThumbWidth();
    virtual void STDMETHODCALLTYPE SetThumbWidth(int width);
    virtual int STDMETHODCALLTYPE GetThumbHeight();
    virtual void STDMETHODCALLTYPE SetThumbHeight(int height);
    virtual BOOL STDMETHODCALLTYPE IsVert();
    virtual void STDMETHODCALLTYPE SetVert(BOOL vert);
    virtual LPCWSTR STDMETHODCALLTYPE GetForeStyle();
    virtual void STDMETHODCALLTYPE SetForeStyle(LPCWSTR style);
    virtual LPCWSTR STDMETHODCALLTYPE GetThumbStyle();
    virtual void STDMETHODCALLTYPE SetThumbStyle(LPCWSTR style);

    // ---- Not virtual: the layout and the thumb (tests, the gallery) ----
    RECT GetForeRect() const { return fore_; }
    RECT GetThumbRect() const { return thumb_; }
    UINT GetThumbState() const { return thumbState_; }
    BOOL IsDragging() const { return dragging_; }
    // The thumb centre's distance from the track start, in pixels.
    float GetOffset() const { return offset_; }

protected:
    ~duSlider() = default;

private:
    float Length() const;
    void Layout();
    // The pointer's position taken as the thumb's, snapped to a whole position and reported.
    void MoveTo(POINT pt);
    void SetThumbState(UINT state);

    wchar_t foreStyle_[DU_NAME_CAPACITY] = {};
    wchar_t thumbStyle_[DU_NAME_CAPACITY] = {};
    int thumbWidth_ = 0;
    int thumbHeight_ = 0;
    int maxPos_ = 0;
    int pos_ = 0;
    BOOL vert_ = FALSE;
    RECT fore_ = {};
    RECT thumb_ = {};
    UINT thumbState_ = DU_STATE_NORMAL;
    float length_ = 0.0f;
    float offset_ = 0.0f;
    BOOL dragging_ = FALSE;
};
