// Drawings are drawn when they come near the view, so that opening a long page draws what is on screen first;
// the others are drawn one at a time when the window is idle. A drawing once drawn stays drawn.
import { useEffect, useState } from "react";

// How far outside the visible part of its scrolling column a drawing starts to be drawn, as a share of it.
const NEAR_MARGIN = "100% 0px";
// Without an idle callback in the engine, the next waiting drawing is drawn after this quiet pause.
const IDLE_FALLBACK_MS = 100;

type Release = () => void;

const waiting = new Map<Element, Release>();
const observers = new Map<Element | null, IntersectionObserver>();
let idleAsked = false;

function release(element: Element): void {
  const done = waiting.get(element);
  if (done === undefined) return;
  waiting.delete(element);
  for (const observer of observers.values()) observer.unobserve(element);
  done();
}

function whenIdle(callback: () => void): void {
  if (typeof requestIdleCallback === "function") requestIdleCallback(callback);
  else setTimeout(callback, IDLE_FALLBACK_MS);
}

// Draws the first waiting drawing in document order, then asks for the next idle moment.
function askIdle(): void {
  if (idleAsked || waiting.size === 0) return;
  idleAsked = true;
  whenIdle(() => {
    idleAsked = false;
    let first: Element | null = null;
    for (const element of waiting.keys()) {
      if (first === null || first.compareDocumentPosition(element) & Node.DOCUMENT_POSITION_PRECEDING) first = element;
    }
    if (first !== null) release(first);
    askIdle();
  });
}

/** The nearest ancestor that scrolls: the root of the nearness test (null for the window). */
function scrollingAncestor(element: Element): Element | null {
  for (let parent = element.parentElement; parent !== null; parent = parent.parentElement) {
    const { overflowY } = getComputedStyle(parent);
    if (overflowY === "auto" || overflowY === "scroll") return parent;
  }
  return null;
}

function observerFor(root: Element | null): IntersectionObserver {
  let observer = observers.get(root);
  if (observer === undefined) {
    observer = new IntersectionObserver(
      (changes) => {
        for (const change of changes) if (change.isIntersecting) release(change.target);
      },
      { root, rootMargin: NEAR_MARGIN },
    );
    observers.set(root, observer);
  }
  return observer;
}

/** True once `element` has come near the view or its idle turn has come; an engine without the observer draws at once. */
export function useNearView(element: Element | null): boolean {
  const [near, setNear] = useState(() => typeof IntersectionObserver !== "function");
  useEffect(() => {
    if (near || element === null) return;
    waiting.set(element, () => setNear(true));
    observerFor(scrollingAncestor(element)).observe(element);
    askIdle();
    return () => {
      waiting.delete(element);
      for (const observer of observers.values()) observer.unobserve(element);
    };
  }, [near, element]);
  return near;
}
