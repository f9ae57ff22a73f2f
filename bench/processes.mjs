// The app's processes as /proc shows them, for the benchmarks' memory figures.
import { readdir, readFile } from 'node:fs/promises';

async function processTable() {
  const table = [];
  for (const entry of await readdir('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = await readFile(`/proc/${entry}/stat`, 'utf8');
      const name = stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')'));
      const parent = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      table.push({ pid: Number(entry), parent, name });
    } catch {
      // The process ended while the table was read.
    }
  }
  return table;
}

// The largest figure `field` (VmHWM: peak, VmRSS: now) in MiB of the web processes below the driver (the
// app is the driver's child).
export async function webProcessMemory(driverPid, field = 'VmHWM') {
  const table = await processTable();
  const below = new Set([driverPid]);
  for (let grown = true; grown; ) {
    grown = false;
    for (const process of table) {
      if (!below.has(process.pid) && below.has(process.parent)) {
        below.add(process.pid);
        grown = true;
      }
    }
  }
  let largest = 0;
  for (const process of table) {
    if (!below.has(process.pid) || !process.name.startsWith('WebKitWebProces')) continue;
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
