// Drawings are drawn when they come near the view, so that opening a long page draws what is on screen first;
// the others are drawn one at a time when the window is idle, nearest to the view first. A drawing once drawn
// stays drawn. Every drawing, first or later, takes its turn in one queue: one drawing at a time, each in a
// task of its own, so that the window answers between two drawings. A drawing in the view goes before one
// near it, which goes before the others, so a drawing scrolled to is drawn next.
import { useEffect, useState } from "react";

// How far outside the visible part of its scrolling column a drawing starts to be drawn, as a share of it.
const NEAR_MARGIN = "100% 0px";
const VIEW_MARGIN = "0px";
// Without an idle callback in the engine, the next waiting drawing is drawn after this quiet pause.
const IDLE_FALLBACK_MS = 100;

type Release = () => void;

interface Turn {
  element: Element | null;
  run: () => void;
}

const waiting = new Map<Element, Release>();
const observers = new Map<string, IntersectionObserver>();
const inView = new Set<Element>();
const nearView = new Set<Element>();
const turns: Turn[] = [];
let drawing = false;
let turnAsked = false;
let idleAsked = false;

function release(element: Element): void {
  const done = waiting.get(element);
  if (done === undefined) return;
  waiting.delete(element);
  done();
}

/** Runs `callback` when the window is next idle. */
export function whenIdle(callback: () => void): void {
  if (typeof requestIdleCallback === "function") requestIdleCallback(callback);
  else setTimeout(callback, IDLE_FALLBACK_MS);
}

/** How far `element` lies outside the window, in pixels; 0 when it is in view. */
function distanceToView(element: Element): number {
  const box = element.getBoundingClientRect();
  if (box.bottom < 0) return -box.bottom;
  return Math.max(0, box.top - innerHeight);
}

/**
 * The items with their distance to the view, nearest first: the order in which what waits for the view (a
 * drawing, a code block's colours) is done. An item without an element comes last.
 */
export function byDistanceToView<T>(
  items: Iterable<T>,
  elementOf: (item: T) => unknown,
): { item: T; distance: number }[] {
  return [...items]
    .map((item) => {
      const element = elementOf(item);
      return { item, distance: element instanceof Element ? distanceToView(element) : Number.POSITIVE_INFINITY };
    })
    .sort((a, b) => a.distance - b.distance);
}

// When nothing is being drawn, draws the waiting drawing nearest to the view, then asks for the next idle moment.
function askIdle(): void {
  if (idleAsked || waiting.size === 0) return;
  idleAsked = true;
  whenIdle(() => {
    idleAsked = false;
    // A drawing under way asks again when it is done.
    if (drawing || turns.length > 0) return;
    const [nearest] = byDistanceToView(waiting.keys(), (element) => element);
    if (nearest !== undefined) release(nearest.item);
    askIdle();
  });
}

function rank(turn: Turn): number {
  if (turn.element === null) return 2;
  if (inView.has(turn.element)) return 0;
  return nearView.has(turn.element) ? 1 : 2;
}

function takeNextTurn(): Turn | undefined {
  let best = 0;
  for (let index = 1; index < turns.length; index++) if (rank(turns[index]) < rank(turns[best])) best = index;
  return turns.splice(best, 1)[0];
}

// The next drawing starts in a task of its own, after the ones queued meanwhile have had their say on the order.
function askTurn(): void {
  if (turnAsked || drawing || turns.length === 0) return;
  turnAsked = true;
  setTimeout(() => {
    turnAsked = false;
    const turn = takeNextTurn();
    if (turn === undefined) return;
    drawing = true;
    turn.run();
  }, 0);
}

function turnDone(): void {
  drawing = false;
  askTurn();
  askIdle();
}

/**
 * Runs `draw` when its turn comes, after the drawings before it are done; the drawing of `element` goes first
 * while it is in the view and second while it is near it. Answers what `draw` answers.
 */
export function drawInTurn<T>(element: Element | null, draw: () => Promise<T> | T): Promise<T> {
  return new Promise<T>((resolve, reject) => {
    turns.push({
      element,
      run: () => {
        Promise.resolve().then(draw).then(resolve, reject).finally(turnDone);
      },
    });
    askTurn();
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

// One observer per scrolling root and margin; roots are told apart by the elements themselves.
const rootIds = new WeakMap<Element, number>();
let rootCount = 0;

function observerFor(root: Element | null, margin: string, within: Set<Element>, releases: boolean) {
  if (root !== null && !rootIds.has(root)) rootIds.set(root, ++rootCount);
  const key = `${root === null ? 0 : rootIds.get(root)} ${margin}`;
  let observer = observers.get(key);
  if (observer === undefined) {
    observer = new IntersectionObserver(
      (changes) => {
        for (const change of changes) {
          if (change.isIntersecting) {
            within.add(change.target);
            if (releases) release(change.target);
          } else {
            within.delete(change.target);
          }
        }
      },
      { root, rootMargin: margin },
    );
    observers.set(key, observer);
  }
  return observer;
}

/** True once `element` has come near the view or its idle turn has come; an engine without the observer draws at once. */
export function useNearView(element: Element | null): boolean {
  const observable = typeof IntersectionObserver === "function";
  const [near, setNear] = useState(() => !observable);
  useEffect(() => {
    if (!observable || element === null) return;
    const root = scrollingAncestor(element);
    const watchers = [observerFor(root, VIEW_MARGIN, inView, false), observerFor(root, NEAR_MARGIN, nearView, true)];
    for (const observer of watchers) observer.observe(element);
    return () => {
      for (const observer of watchers) observer.unobserve(element);
      inView.delete(element);
      nearView.delete(element);
    };
  }, [observable, element]);
  useEffect(() => {
    if (near || element === null) return;
    waiting.set(element, () => setNear(true));
    askIdle();
    return () => {
      waiting.delete(element);
    };
  }, [near, element]);
  return near;
}
