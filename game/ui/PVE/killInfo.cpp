/*
 * Feeds a two-line display from a queue of names. showInfo appends to infolist, and Update, once
 * per frame, first ages the busy lines and then hands at most one queued kill to a free line,
 * trying line one first. Showing a kill on one line moves the other up and frees it, so successive
 * kills alternate between the lines. The entry points call Find first, because the lines and their
 * animations are looked up late.
 */
#include "ui/PVE/killInfo.h"

#include "Engine/GameObject.h"
#include "Engine/PartAnimation.h"
#include "Engine/Text.h"
#include "Engine/Time.h"
#include "Engine/Transform.h"
#include "ui/PVE/PVEText.h"

namespace Vermio::UI::PVE {

namespace {

// Null when the line, the named child or its Text is missing.
Engine::Text* TextIn(Engine::GameObject* line, std::string_view name) {
    if (!line) return nullptr;
    Engine::Transform* t = line->transform()->Find(name);
    return t ? t->gameObject()->GetComponent<Engine::Text>() : nullptr;
}

// The feed's three moves: in from the left, one slot up, and out.
Engine::PartAnimation* Animate(Engine::GameObject* line) {
    if (!line) return nullptr;
    auto* anim = line->GetComponent<Engine::PartAnimation>();
    // Reuses a PartAnimation that the layout already put on the line.
    if (!anim) anim = line->AddComponent<Engine::PartAnimation>();
    using Engine::AnimChannel;
    using Engine::Ease;
    anim->unscaledTime = true;  // the feed plays on while a death pauses the game
    // The single PosY key puts the line back at height 0, because an earlier moveup leaves it at
    // 46.
    anim->AddClip({.name = "showit",
                   .duration = 0.25f,
                   .loop = false,
                   .tracks = {{.part = "", .channel = AnimChannel::Alpha, .keys = {{0, 0}, {0.2f, 1}}},
                              {.part = "", .channel = AnimChannel::PosX, .keys = {{0, -60}, {0.25f, 0, Ease::OutBack}}},
                              {.part = "", .channel = AnimChannel::PosY, .keys = {{0, 0}}}}});
    // A line pushed up is free again; it stays readable a while and then fades.
    anim->AddClip(
        {.name = "moveup",
         .duration = 2.0f,
         .loop = false,
         .tracks = {
             {.part = "", .channel = AnimChannel::PosY, .keys = {{0, 0}, {0.2f, 46, Ease::OutQuad}}},
             {.part = "", .channel = AnimChannel::Alpha, .keys = {{0, 1}, {0.2f, 0.8f}, {1.7f, 0.8f}, {2.0f, 0}}}}});
    anim->AddClip({.name = "disappear",
                   .duration = 0.3f,
                   .loop = false,
                   .tracks = {{.part = "", .channel = AnimChannel::Alpha, .keys = {{0, 0.8f}, {0.3f, 0}}}}});
    return anim;
}

}  // namespace

void killInfo::Start() { Find(); }

void killInfo::Find() {
    if (m_found) return;
    // Set before the lookups, so the search runs once even if it finds nothing; the children must
    // exist by the first call.
    m_found = true;
    // Pointers that are already set are kept; only the empty ones are looked up by name.
    if (!one)
        if (Engine::Transform* t = transform()->Find("one")) one = t->gameObject();
    if (!two)
        if (Engine::Transform* t = transform()->Find("two")) two = t->gameObject();
    if (!killNameOne) killNameOne = TextIn(one, "killName");
    if (!beKillNameOne) beKillNameOne = TextIn(one, "beKillName");
    if (!killNameTwo) killNameTwo = TextIn(two, "killName");
    if (!beKillNameTwo) beKillNameTwo = TextIn(two, "beKillName");
    m_animOne = Animate(one);
    m_animTwo = Animate(two);
    for (Engine::PartAnimation* a : {m_animOne, m_animTwo}) {
        if (!a) continue;
        a->Play("disappear");
        // Sampling at 1 reaches the end of the 0.3 s clip, where alpha is 0.
        a->Sample(1);  // both lines start out of sight
        a->Stop();
    }
}

void killInfo::Play(int line, const char* clip) {
    if (Engine::PartAnimation* a = line == 1 ? m_animOne : m_animTwo) a->Play(clip);
}

const std::string& killInfo::LastClip(int line) const {
    // Static, so the returned reference stays valid after the call.
    static const std::string none;
    const Engine::PartAnimation* a = line == 1 ? m_animOne : m_animTwo;
    return a ? a->CurrentClip() : none;
}

void killInfo::showInfo(std::string_view killer, std::string_view killed) {
    Find();
    // Killer first, then killed: Update reads the queue in pairs and relies on this order.
    infolist.emplace_back(killer);
    infolist.emplace_back(killed);
}

void killInfo::Clear() {
    Find();
    infolist.clear();
    // Only a busy line needs hiding here; one that was pushed up fades out through its own moveup
    // clip.
    if (oneIsBusy) Play(1, "disappear");
    if (twoIsBusy) Play(2, "disappear");
    oneIsBusy = twoIsBusy = false;
    oneStayTime = twoStayTime = 0;
}

void killInfo::Update() {
    Find();
    const float dt = Engine::Time::unscaledDeltaTime();
    // Ageing comes before the queue check, so a line freed in this frame can take the next kill at
    // once.
    if (oneIsBusy) {
        oneStayTime += dt;
        if (oneStayTime > STAYTIME) {
            oneStayTime = 0;
            oneIsBusy = false;
            Play(1, "disappear");
        }
    }
    if (twoIsBusy) {
        twoStayTime += dt;
        if (twoStayTime > STAYTIME) {
            twoStayTime = 0;
            twoIsBusy = false;
            Play(2, "disappear");
        }
    }
    if (infolist.size() < 2) return;
    if (!oneIsBusy) {
        oneIsBusy = true;
        oneStayTime = 0;
        SetTextIfChanged(killNameOne, infolist[0]);
        SetTextIfChanged(beKillNameOne, infolist[1]);
        infolist.pop_front();
        infolist.pop_front();
        if (one) one->transform()->SetAsLastSibling();
        Play(1, "showit");
        if (twoIsBusy) {
            // Freeing the line also stops its stay timer, so no disappear cuts into the moveup
            // clip.
            twoIsBusy = false;
            Play(2, "moveup");
        }
    } else if (!twoIsBusy) {
        // Reached with line one busy. With two kills queued and both lines free, the first goes to
        // line one, and on the next frame the second comes here and pushes line one up.
        twoIsBusy = true;
        twoStayTime = 0;
        SetTextIfChanged(killNameTwo, infolist[0]);
        SetTextIfChanged(beKillNameTwo, infolist[1]);
        infolist.pop_front();
        infolist.pop_front();
        if (two) two->transform()->SetAsLastSibling();
        Play(2, "showit");
        oneIsBusy = false;
        Play(1, "moveup");
    }
}

}  // namespace Vermio::UI::PVE
