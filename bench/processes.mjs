// The app's processes as /proc shows them, for the benchmarks' memory figures.
import { readFile } from 'node:fs/promises';

import { processesBelow } from '../tests/e2e/harness.mjs';

// The largest figure `field` (VmHWM: peak, VmRSS: now) in MiB of the web processes below the driver (the
// app is the driver's child).
export async function webProcessMemory(driverPid, field = 'VmHWM') {
  let largest = 0;
  for (const process of await processesBelow(driverPid)) {
    if (!process.name.startsWith('WebKitWebProces')) continue;
    try {
      const status = await readFile(`/proc/${process.pid}/status`, 'utf8');
      const kib = Number(new RegExp(`${field}:\\s+(\\d+)`).exec(status)?.[1] ?? 0);
      largest = Math.max(largest, kib / 1024);
    } catch {
      // The process ended while its status was read.
    }
  }
  return largest;
}
